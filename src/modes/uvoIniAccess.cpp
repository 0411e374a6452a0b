// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/uvoIniAccess.h"

namespace kvt {

// The callbacks are only stored here and first run in save and load, so whatever they capture must
// outlive the entry. An empty one throws std::bad_function_call when called. aSaveFac must not be
// 0, since load divides by it.
TLoadSaveEntryDouble::TLoadSaveEntryDouble(std::string aKey, std::function<void(double)> aWriteProc,
                                           std::function<double()> aReadFunc, double aDefaultValue,
                                           double aSaveFac)
    : fWriteProc(std::move(aWriteProc)),
      fReadFunc(std::move(aReadFunc)),
      fKey(std::move(aKey)),
      fDefault(aDefaultValue),
      fSaveFac(aSaveFac) {}

void TLoadSaveEntryDouble::save(IUVOIniFile& aIniSave) const {
  aIniSave.writeDoubleValue(fKey, fReadFunc() * fSaveFac);
}

void TLoadSaveEntryDouble::load(const IUVOIniFile& aIniLoad) {
  // The default is in file units, not control units: with factor 1000, a stored 250 loads as 0.25,
  // and a default of 500 as 0.5.
  fWriteProc(aIniLoad.readDoubleValue(fKey, fDefault) / fSaveFac);
}

TLoadSaveEntryInteger::TLoadSaveEntryInteger(std::string aKey, std::function<void(int)> aWriteProc,
                                             std::function<int()> aReadFunc, int aDefaultValue)
    : fWriteProc(std::move(aWriteProc)),
      fReadFunc(std::move(aReadFunc)),
      fKey(std::move(aKey)),
      fDefault(aDefaultValue) {}

void TLoadSaveEntryInteger::save(IUVOIniFile& aIniSave) const {
  aIniSave.writeIntegerValue(fKey, fReadFunc());
}

void TLoadSaveEntryInteger::load(const IUVOIniFile& aIniLoad) {
  // The write callback runs even when the key is missing, so a load resets the control to the
  // default instead of leaving its old value.
  fWriteProc(aIniLoad.readIntegerValue(fKey, fDefault));
}

TLoadSaveEntryBoolean::TLoadSaveEntryBoolean(std::string aKey, std::function<void(bool)> aWriteProc,
                                             std::function<bool()> aReadFunc, bool aDefaultValue)
    : fWriteProc(std::move(aWriteProc)),
      fReadFunc(std::move(aReadFunc)),
      fKey(std::move(aKey)),
      fDefault(aDefaultValue) {}

void TLoadSaveEntryBoolean::save(IUVOIniFile& aIniSave) const {
  aIniSave.writeBooleanValue(fKey, fReadFunc());
}

void TLoadSaveEntryBoolean::load(const IUVOIniFile& aIniLoad) {
  fWriteProc(aIniLoad.readBooleanValue(fKey, fDefault));
}

void TUVOIniAccess::load(IUVOIniFile& aIniLoad) const {
  // Entries pass only their key, so the section must be active before the first one runs.
  aIniLoad.setActiveSection(fSection);
  fData.forAll([&](const IUVOLoadSaveEntryPtr& e) { e->load(aIniLoad); });
}

void TUVOIniAccess::save(IUVOIniFile& aIniSave, bool aClearSection) const {
  aIniSave.setActiveSection(fSection);
  // Clearing has to come before the entries save, or it would delete the values they just wrote.
  if (aClearSection) aIniSave.deleteSection();
  fData.forAll([&](const IUVOLoadSaveEntryPtr& e) { e->save(aIniSave); });
  // One write after all entries; if an entry throws, this call is skipped.
  aIniSave.write2Disk();
}

}  // namespace kvt
