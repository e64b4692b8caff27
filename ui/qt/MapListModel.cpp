#include "MapListModel.h"

#include "installer/MapList.h"

#include <QComboBox>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace ui::qt {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void TMapEntries::Add(std::string_view entry) {
    // A byte that is not UTF-8 becomes a U+FFFD of three bytes.
    static_assert(installer::kMapEntryMax * 3 < (std::size_t{1} << kLengthBits));
    if (entry.size() > installer::kMapEntryMax)
        throw std::length_error("a map entry of more than 30 bytes");
    places_.push_back(Keep(entry));
    if (IsAscii(entry))
        return;
    // As Qt shows the entry's bytes (on Linux, as UTF-8, any other byte as U+FFFD).
    const QByteArray shown =
        QString::fromLocal8Bit(entry.data(), static_cast<qsizetype>(entry.size())).toUtf8();
    const std::string_view shownText(shown.constData(), static_cast<std::size_t>(shown.size()));
    if (shownText != entry)
        others_.push_back({places_.size() - 1, Keep(shownText)});
}

std::string_view TMapEntries::Shown(std::size_t i) const {
    const auto other =
        std::lower_bound(others_.begin(), others_.end(), i,
                         [](const Other& o, std::size_t at) { return o.entry < at; });
    if (other != others_.end() && other->entry == i)
        return At(other->shown);
    return Read(i);
}

TMapEntries::Place TMapEntries::Keep(std::string_view text) {
    // A text never spans two blocks.
    if (kBlock - used_ < text.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        used_ = 0;
    }
    const std::size_t position = (blocks_.size() - 1) * kBlock + used_;
    if (!text.empty())
        std::memcpy(blocks_.back().get() + used_, text.data(), text.size());
    used_ += text.size();
    return Place{position} << kLengthBits | text.size();
}

std::string_view TMapEntries::At(Place place) const {
    // Both fit a size_t: the place was made from one (Keep).
    const std::size_t position = place >> kLengthBits;
    const std::size_t length = place & ((Place{1} << kLengthBits) - 1);
    if (length == 0)
        return {};
    return {blocks_[position / kBlock].get() + position % kBlock, length};
}

TMapListModel::TMapListModel(const TMapEntries& entries, QObject* parent)
    : QAbstractListModel(parent), entries_(entries) {}

int TMapListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant TMapListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const std::string_view shown = entries_.Shown(static_cast<std::size_t>(index.row()));
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void TMapListModel::Publish() {
    // A combo box counts its rows in an int.
    const int rows = static_cast<int>(std::min<std::size_t>(entries_.size(), INT_MAX));
    if (rows == rows_)
        return;
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
}

TDropDownFilling::~TDropDownFilling() {
    rows_.Publish();
    // A combo box without a placeholder selects its first row by itself when rows arrive.
    dropDown_.setCurrentIndex(-1);
}

} // namespace ui::qt
