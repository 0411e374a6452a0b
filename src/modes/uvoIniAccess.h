// SPDX-License-Identifier: GPL-3.0-or-later
// Persisted values: each entry knows its key, how to read and write its control, and a
// default; TUVOIniAccess loads or saves all entries of one section in registration order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "curvefiles/rawIniFile.h"

namespace kvt {

class IUVOLoadSaveEntry {
 public:
  virtual ~IUVOLoadSaveEntry() = default;
  // Writes the control's value under the key into the active section.
  virtual void save(IUVOIniFile& aIniSave) const = 0;
  // Reads the value (the default when missing or unreadable) into the control.
  virtual void load(const IUVOIniFile& aIniLoad) = 0;
};

using IUVOLoadSaveEntryPtr = std::shared_ptr<IUVOLoadSaveEntry>;

class TLoadSaveEntryDouble : public IUVOLoadSaveEntry {
 public:
  // The file holds value x aSaveFac; loading divides by it (the default too).
  TLoadSaveEntryDouble(std::string aKey, std::function<void(double)> aWriteProc,
                       std::function<double()> aReadFunc, double aDefaultValue, double aSaveFac);
  void save(IUVOIniFile& aIniSave) const override;
  void load(const IUVOIniFile& aIniLoad) override;

 private:
  std::function<void(double)> fWriteProc;
  std::function<double()> fReadFunc;
  std::string fKey;
  double fDefault;
  double fSaveFac;
};

class TLoadSaveEntryInteger : public IUVOLoadSaveEntry {
 public:
  TLoadSaveEntryInteger(std::string aKey, std::function<void(int)> aWriteProc,
                        std::function<int()> aReadFunc, int aDefaultValue);
  void save(IUVOIniFile& aIniSave) const override;
  void load(const IUVOIniFile& aIniLoad) override;

 private:
  std::function<void(int)> fWriteProc;
  std::function<int()> fReadFunc;
  std::string fKey;
  int fDefault;
};

class TLoadSaveEntryBoolean : public IUVOLoadSaveEntry {
 public:
  TLoadSaveEntryBoolean(std::string aKey, std::function<void(bool)> aWriteProc,
                        std::function<bool()> aReadFunc, bool aDefaultValue);
  void save(IUVOIniFile& aIniSave) const override;
  void load(const IUVOIniFile& aIniLoad) override;

 private:
  std::function<void(bool)> fWriteProc;
  std::function<bool()> fReadFunc;
  std::string fKey;
  bool fDefault;
};

// A whole-number spin box: the integer entry over the box's rounded value.
class TLoadSaveEntrySpinBox : public TLoadSaveEntryInteger {
 public:
  using TLoadSaveEntryInteger::TLoadSaveEntryInteger;
};

// Ordered list with whole-list visitors.
template <class T>
class TUVOGenericList {
 public:
  void add(T aItem) { fItems.push_back(std::move(aItem)); }
  size_t count() const { return fItems.size(); }
  template <class F>
  void forAll(F&& aProc) const {
    for (const auto& item : fItems) aProc(item);
  }
  template <class F>
  void forAllIndexed(F&& aProc) const {
    for (size_t i = 0; i < fItems.size(); ++i) aProc(fItems[i], static_cast<int>(i));
  }

 private:
  std::vector<T> fItems;
};

class TUVOIniAccess {
 public:
  void setSection(const std::string& aSection) { fSection = aSection; }
  void addEntry(IUVOLoadSaveEntryPtr aEntry) { fData.add(std::move(aEntry)); }
  // Every entry's load, in registration order, from the section.
  void load(IUVOIniFile& aIniLoad) const;
  // Every entry's save into the section (deleted first when aClearSection), then write2Disk.
  void save(IUVOIniFile& aIniSave, bool aClearSection) const;

 private:
  TUVOGenericList<IUVOLoadSaveEntryPtr> fData;
  std::string fSection;
};

}  // namespace kvt
