// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/previewDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "modes/modeTable.h"

namespace kvt {

namespace {

// Rows of the table above the file's rows: the quantity and the unit of each column.
constexpr int kQuantityRow = 0;
constexpr int kUnitRow = 1;
constexpr int kFirstFileRow = 2;

QString modeCaption(const TModeInfo& aInfo) {
  const QString type = aInfo.type == TMeasurementType::indentation ? QStringLiteral("Indentation")
                                                                   : QStringLiteral("Scratch");
  const QString group = aInfo.group == TModeGroup::series ? QStringLiteral("series")
                                                          : QStringLiteral("single measurement");
  return type + QStringLiteral(", ") + group + QStringLiteral(", ") +
         QString::fromUtf8(aInfo.caption).trimmed();
}

QString quantityCaption(TQuantity aQuantity) {
  if (aQuantity == TQuantity::unknown) return QStringLiteral("none");
  return QString::fromUtf8(quantityName(aQuantity).data(),
                           static_cast<int>(quantityName(aQuantity).size()));
}

QString separatorName(char aSeparator) {
  switch (aSeparator) {
    case '\t':
      return QStringLiteral("tab-separated");
    case ';':
      return QStringLiteral("semicolon-separated");
    case ',':
      return QStringLiteral("comma-separated");
    case ' ':
      return QStringLiteral("blank-separated");
    default:
      return QStringLiteral("one column");
  }
}

// The layout's column of the section's table, nullptr when it has none.
const TColumnInfo* layoutColumn(const TFilePreview& aPreview, const TPreviewSection& aSection,
                                int aColumn) {
  if (aSection.table < 0) return nullptr;
  for (const TColumnInfo& c : aPreview.layout.tables[static_cast<size_t>(aSection.table)].columns)
    if (c.number == aColumn) return &c;
  return nullptr;
}

}  // namespace

TPreviewDialog::TPreviewDialog(std::vector<std::string> aFiles, const TPanelValues& aPanel,
                               QWidget* aParent)
    : QDialog(aParent), fFiles(std::move(aFiles)), fPanel(aPanel) {
  setObjectName(QStringLiteral("previewDialog"));
  setWindowTitle(QStringLiteral("Open with preview"));

  fFileList = new QListWidget(this);
  fFileList->setObjectName(QStringLiteral("previewFiles"));
  for (const std::string& file : fFiles) {
    auto* item = new QListWidgetItem(QFileInfo(QString::fromStdString(file)).fileName());
    item->setToolTip(QString::fromStdString(file));
    fFileList->addItem(item);
  }
  fFileList->setVisible(fFiles.size() > 1);
  fFileList->setMaximumWidth(260);

  fSummary = new QLabel(this);
  fSummary->setObjectName(QStringLiteral("previewSummary"));
  fSummary->setWordWrap(true);
  fSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  fModeBox = new QComboBox(this);
  fModeBox->setObjectName(QStringLiteral("previewMode"));
  for (const TModeInfo* info : modesInIndexOrder())
    fModeBox->addItem(modeCaption(*info), static_cast<int>(info->index));
  fSectionBox = new QComboBox(this);
  fSectionBox->setObjectName(QStringLiteral("previewSection"));
  fSectionBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  fEachSheet = new QCheckBox(QStringLiteral("One curve file per sheet"), this);
  fEachSheet->setObjectName(QStringLiteral("previewEachSheet"));
  fEachSheet->setToolTip(
      QStringLiteral("Converts every sheet with the columns of the first measurement sheet into "
                     "a curve file named after the sheet; unchecked, the first sheet only."));

  fTable = new QTableWidget(this);
  fTable->setObjectName(QStringLiteral("previewTable"));
  fTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fTable->setSelectionMode(QAbstractItemView::NoSelection);
  fTable->setWordWrap(false);

  fNotes = new QLabel(this);
  fNotes->setObjectName(QStringLiteral("previewNotes"));
  fNotes->setWordWrap(true);
  fProblem = new QLabel(this);
  fProblem->setObjectName(QStringLiteral("previewProblem"));
  fProblem->setWordWrap(true);
  fProblem->setStyleSheet(QStringLiteral("color: #b00020;"));

  auto* buttons = new QDialogButtonBox(this);
  fConvert = buttons->addButton(QStringLiteral("Convert"), QDialogButtonBox::AcceptRole);
  fConvert->setObjectName(QStringLiteral("previewConvert"));
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(fConvert, &QPushButton::clicked, this, [this] { convert(); });

  auto* choiceRow = new QHBoxLayout;
  choiceRow->addWidget(new QLabel(QStringLiteral("Mode:"), this));
  choiceRow->addWidget(fModeBox, 1);
  choiceRow->addSpacing(12);
  choiceRow->addWidget(new QLabel(QStringLiteral("Sheet or table:"), this));
  choiceRow->addWidget(fSectionBox);
  choiceRow->addSpacing(12);
  choiceRow->addWidget(fEachSheet);
  auto* right = new QVBoxLayout;
  right->addWidget(fSummary);
  right->addLayout(choiceRow);
  right->addWidget(fTable, 1);
  right->addWidget(fNotes);
  right->addWidget(fProblem);
  auto* body = new QHBoxLayout;
  body->addWidget(fFileList);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);
  resize(900, 560);

  connect(fFileList, &QListWidget::currentRowChanged, this, [this](int aRow) { showFile(aRow); });
  connect(fModeBox, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (!fFilling && aIndex >= 0) chooseMode(fModeBox->itemData(aIndex).toInt());
  });
  connect(fSectionBox, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (!fFilling) showSection(aIndex);
  });
  connect(fEachSheet, &QCheckBox::toggled, this, [this](bool aChecked) {
    if (!fFilling) chooseEachSheet(aChecked);
  });

  if (!fFiles.empty()) {
    fChoice = suggestedChoice(previewOf(0), fPanel);
    fFileList->setCurrentRow(0);  // shows the first file
    if (fShownFile != 0) showFile(0);
  }
}

TFilePreview& TPreviewDialog::previewOf(int aIndex) {
  auto it = fPreviews.find(aIndex);
  if (it == fPreviews.end())
    it = fPreviews.emplace(aIndex, previewFile(fFiles[static_cast<size_t>(aIndex)])).first;
  return it->second;
}

const TFilePreview& TPreviewDialog::shownPreview() const { return fPreviews.at(fShownFile); }

const TPreviewSection* TPreviewDialog::shownSection() const {
  if (fShownFile < 0) return nullptr;
  const TFilePreview& preview = shownPreview();
  if (fShownSection < 0 || fShownSection >= static_cast<int>(preview.sections.size()))
    return nullptr;
  return &preview.sections[static_cast<size_t>(fShownSection)];
}

TPreviewRole TPreviewDialog::shownRole() const {
  const TPreviewSection* section = shownSection();
  return section != nullptr ? section->role : TPreviewRole::other;
}

void TPreviewDialog::showFile(int aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int>(fFiles.size()) || aIndex == fShownFile) return;
  previewOf(aIndex);
  fShownFile = aIndex;
  if (fFileList->currentRow() != aIndex) fFileList->setCurrentRow(aIndex);
  fillSections();
  updateSummary();
}

void TPreviewDialog::fillSections() {
  const TFilePreview& preview = shownPreview();
  fFilling = true;
  fSectionBox->clear();
  int first = -1;
  for (size_t i = 0; i < preview.sections.size(); ++i) {
    const TPreviewSection& s = preview.sections[i];
    fSectionBox->addItem(QString::fromStdString(s.name));
    // The first table whose columns the mode reads is shown first.
    if (first < 0 && s.role == TPreviewRole::curve) first = static_cast<int>(i);
  }
  fFilling = false;
  fSectionBox->setEnabled(preview.sections.size() > 1);
  fShownSection = -1;
  showSection(first < 0 ? 0 : first);
}

void TPreviewDialog::showSection(int aIndex) {
  const TFilePreview& preview = shownPreview();
  if (aIndex < 0 || aIndex >= static_cast<int>(preview.sections.size())) {
    fShownSection = -1;
    fTable->clear();
    fTable->setRowCount(0);
    fTable->setColumnCount(0);
    updateState();
    return;
  }
  fShownSection = aIndex;
  if (fSectionBox->currentIndex() != aIndex) {
    fFilling = true;
    fSectionBox->setCurrentIndex(aIndex);
    fFilling = false;
  }
  fillTable();
}

void TPreviewDialog::fillTable() {
  const TPreviewSection& section = *shownSection();
  const TFilePreview& preview = shownPreview();
  fTable->setUpdatesEnabled(false);
  fTable->clear();
  fTable->setColumnCount(section.columnCount);
  fTable->setRowCount(kFirstFileRow + static_cast<int>(section.rows.size()));
  // Columns numbered as the panel counts them, with the quantity and unit the title shows.
  QStringList columnTitles;
  for (int c = 1; c <= section.columnCount; ++c) {
    QString title = QString::number(c);
    const TColumnInfo* info = layoutColumn(preview, section, c);
    if (info != nullptr && info->quantity != TQuantity::unknown) {
      title += QStringLiteral("\n") + quantityCaption(info->quantity);
      if (!info->unit.name.empty())
        title += QStringLiteral(" [") + QString::fromStdString(info->unit.name) + QLatin1Char(']');
    }
    columnTitles << title;
  }
  fTable->setHorizontalHeaderLabels(columnTitles);
  QStringList rowTitles{QStringLiteral("quantity"), QStringLiteral("unit")};
  QFont headerFont = fTable->font();
  headerFont.setItalic(true);
  const QBrush grey(QColor(0x70, 0x70, 0x70));
  const QBrush headerBackground(QColor(0xF0, 0xF0, 0xF0));
  for (size_t r = 0; r < section.rows.size(); ++r) {
    const TPreviewRow& row = section.rows[r];
    rowTitles << QString::number(row.line);
    for (size_t c = 0; c < row.cells.size(); ++c) {
      if (row.cells[c].empty() && !row.header) continue;
      auto* item = new QTableWidgetItem(QString::fromStdString(row.cells[c]));
      if (row.header) {
        item->setFont(headerFont);
        item->setForeground(grey);
        item->setBackground(headerBackground);
      }
      fTable->setItem(kFirstFileRow + static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  fTable->setVerticalHeaderLabels(rowTitles);
  fillColumnBoxes();
  fTable->resizeColumnsToContents();
  for (int c = 0; c < fTable->columnCount(); ++c)
    fTable->setColumnWidth(c, std::min(std::max(fTable->columnWidth(c), 90), 260));
  fTable->setUpdatesEnabled(true);
  updateState();
}

void TPreviewDialog::fillColumnBoxes() {
  const TPreviewSection* section = shownSection();
  if (section == nullptr) return;
  const TPreviewRole role = shownRole();
  const std::vector<TQuantity> quantities = choosableQuantities(fChoice.modeIndex, role);
  const std::vector<TColumnChoice>& chosen =
      role == TPreviewRole::summary ? fChoice.summaryColumns : fChoice.curveColumns;
  fFilling = true;
  for (int c = 1; c <= section->columnCount; ++c) {
    fTable->removeCellWidget(kQuantityRow, c - 1);
    fTable->removeCellWidget(kUnitRow, c - 1);
    if (quantities.empty()) continue;
    const TColumnChoice current = static_cast<size_t>(c) <= chosen.size()
                                      ? chosen[static_cast<size_t>(c) - 1]
                                      : TColumnChoice();
    auto* quantity = new QComboBox;
    quantity->setObjectName(QStringLiteral("quantity%1").arg(c));
    for (TQuantity q : quantities) quantity->addItem(quantityCaption(q), static_cast<int>(q));
    quantity->setCurrentIndex(std::max(0, quantity->findData(static_cast<int>(current.quantity))));
    fTable->setCellWidget(kQuantityRow, c - 1, quantity);
    connect(quantity, &QComboBox::currentIndexChanged, this, [this, quantity, c](int aIndex) {
      if (!fFilling && aIndex >= 0)
        chooseQuantity(c, static_cast<TQuantity>(quantity->itemData(aIndex).toInt()));
    });
    const std::vector<std::string>& items = unitItemsOf(current.quantity);
    if (items.empty()) continue;
    auto* unit = new QComboBox;
    unit->setObjectName(QStringLiteral("unit%1").arg(c));
    for (const std::string& item : items) unit->addItem(QString::fromStdString(item));
    unit->setCurrentIndex(current.unitIndex);
    fTable->setCellWidget(kUnitRow, c - 1, unit);
    connect(unit, &QComboBox::currentIndexChanged, this, [this, c](int aIndex) {
      if (!fFilling) chooseUnit(c, aIndex);
    });
  }
  fFilling = false;
}

QComboBox* TPreviewDialog::quantityBox(int aColumn) const {
  return qobject_cast<QComboBox*>(fTable->cellWidget(kQuantityRow, aColumn - 1));
}

QComboBox* TPreviewDialog::unitBox(int aColumn) const {
  return qobject_cast<QComboBox*>(fTable->cellWidget(kUnitRow, aColumn - 1));
}

void TPreviewDialog::chooseMode(int aModeIndex) {
  changeMode(fChoice, aModeIndex);
  const int row = fModeBox->findData(aModeIndex);
  if (row >= 0 && fModeBox->currentIndex() != row) {
    fFilling = true;
    fModeBox->setCurrentIndex(row);
    fFilling = false;
  }
  fillColumnBoxes();
  updateEachSheetBox();
  updateState();
}

void TPreviewDialog::chooseEachSheet(bool aEachSheet) {
  fChoice.eachSheet = aEachSheet;
  updateEachSheetBox();
  updateState();
}

void TPreviewDialog::updateEachSheetBox() {
  // Shown for a workbook of several sheets in a single-sheet workbook mode.
  const bool workbook = fShownFile >= 0 && shownPreview().layout.kind == TInspectedKind::workbook &&
                        shownPreview().layout.sheets.size() > 1;
  const bool singleSheetMode =
      fChoice.modeIndex == kModeIndentExcel || fChoice.modeIndex == kModeScratchExcel;
  fFilling = true;
  fEachSheet->setChecked(fChoice.eachSheet);
  fEachSheet->setVisible(workbook && singleSheetMode);
  fFilling = false;
}

void TPreviewDialog::chooseQuantity(int aColumn, TQuantity aQuantity) {
  const TPreviewRole role = shownRole();
  std::vector<TColumnChoice>& columns =
      role == TPreviewRole::summary ? fChoice.summaryColumns : fChoice.curveColumns;
  const TColumnChoice before = static_cast<size_t>(aColumn) <= columns.size()
                                   ? columns[static_cast<size_t>(aColumn) - 1]
                                   : TColumnChoice();
  // The unit: kept within the same list, else the one of the column's title or the panel's.
  const int unit = &unitItemsOf(before.quantity) == &unitItemsOf(aQuantity) && before.unitIndex >= 0
                       ? before.unitIndex
                       : unitForColumn(layoutColumn(shownPreview(), *shownSection(), aColumn),
                                       aQuantity, fPanel);
  assignColumn(fChoice, role, aColumn, aQuantity, unit);
  fillColumnBoxes();
  updateState();
}

void TPreviewDialog::chooseUnit(int aColumn, int aUnitIndex) {
  const TPreviewRole role = shownRole();
  const std::vector<TColumnChoice>& columns =
      role == TPreviewRole::summary ? fChoice.summaryColumns : fChoice.curveColumns;
  if (aColumn < 1 || static_cast<size_t>(aColumn) > columns.size()) return;
  const TColumnChoice c = columns[static_cast<size_t>(aColumn) - 1];
  if (c.quantity == TQuantity::unknown) return;
  assignColumn(fChoice, role, aColumn, c.quantity, aUnitIndex);
  if (QComboBox* box = unitBox(aColumn); box != nullptr && box->currentIndex() != aUnitIndex) {
    fFilling = true;
    box->setCurrentIndex(aUnitIndex);
    fFilling = false;
  }
  updateState();
}

void TPreviewDialog::updateSummary() {
  const TFilePreview& p = shownPreview();
  const TFileLayout& l = p.layout;
  QStringList lines;
  lines << QStringLiteral("<b>%1</b>")
               .arg(QFileInfo(QString::fromStdString(p.path)).fileName().toHtmlEscaped());
  if (!p.error.empty()) {
    lines << QString::fromStdString(p.error).toHtmlEscaped();
  } else {
    QString kind = QString::fromUtf8(kindName(l.kind).data());
    if (l.kind == TInspectedKind::text)
      kind += QStringLiteral(" (%1, %2, decimal %3)")
                  .arg(QString::fromStdString(l.encoding), separatorName(l.separator),
                       l.decimalMark == ',' ? QStringLiteral("comma") : QStringLiteral("point"));
    if (l.kind == TInspectedKind::workbook)
      kind += QStringLiteral(" (%1, %2 sheets)")
                  .arg(QString::fromStdString(l.format))
                  .arg(l.sheets.size());
    QString detected = QString::fromUtf8(measurementName(l.measurement).data());
    detected += QStringLiteral(", ") + QString::fromUtf8(separationName(l.separation).data());
    if (l.curves.size() > 1) detected += QStringLiteral(", %1 curves").arg(l.curves.size());
    QString mode = QStringLiteral("none");
    if (p.suggestion.modeIndex >= 0) mode = modeCaption(modeInfo(p.suggestion.modeIndex));
    lines << QStringLiteral("File: %1. Detected: %2. Mode detected: %3.")
                 .arg(kind, detected, mode)
                 .toHtmlEscaped();
  }
  fSummary->setText(lines.join(QStringLiteral("<br>")));
  QStringList notes;
  for (const std::string& w : p.suggestion.warnings) notes << QString::fromStdString(w);
  for (const std::string& n : p.suggestion.notes) notes << QString::fromStdString(n);
  for (const std::string& n : p.layout.notes) notes << QString::fromStdString(n);
  fNotes->setText(notes.join(QStringLiteral("\n")));
  fNotes->setVisible(!notes.isEmpty());
  fFilling = true;
  fModeBox->setCurrentIndex(std::max(0, fModeBox->findData(fChoice.modeIndex)));
  fFilling = false;
  updateEachSheetBox();
}

bool TPreviewDialog::choiceValues(TPanelValues& aValues, std::string& aError) const {
  aValues = fPanel;
  return applyChoice(fChoice, aValues, aError);
}

void TPreviewDialog::updateState() {
  TPanelValues values;
  std::string error;
  const bool ok = choiceValues(values, error);
  fProblem->setText(ok ? QString() : QString::fromStdString(error));
  fProblem->setVisible(!ok);
  fConvert->setEnabled(ok);
}

void TPreviewDialog::convert() {
  updateState();
  if (fConvert->isEnabled()) accept();
}

}  // namespace kvt
