#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

class QComboBox;

namespace ui::qt {

// The map entries, each as read (what Make is given) and as the drop-down shows it (UTF-8),
// kept compactly for lists of millions: the bytes once, in blocks that never move, and 8 bytes
// of place per entry (a standard item costs several hundred). The shown text is the entry's own
// bytes wherever they are UTF-8 already; only an entry that is not keeps a second text beside it.
class TMapEntries {
  public:
    // Appends an entry of at most installer::kMapEntryMax bytes.
    void Add(std::string_view entry);

    std::size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    std::string_view Read(std::size_t i) const { return At(places_[i]); }
    std::string_view Shown(std::size_t i) const;

  private:
    // A place: the text's position in the blocks, shifted past its length.
    using Place = std::uint64_t;
    static constexpr int kLengthBits = 7;
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    Place Keep(std::string_view text);
    std::string_view At(Place place) const;

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = kBlock; // of the last block
    std::deque<Place> places_;
    // The entries whose shown text differs from their bytes, in list order.
    struct Other {
        std::size_t entry;
        Place shown;
    };
    std::deque<Other> others_;
};

// The drop-down's rows, read from the entries as they are drawn: no item of its own per row.
// Entries added to the store reach the views when Publish() is called.
class TMapListModel final : public QAbstractListModel {
  public:
    TMapListModel(const TMapEntries& entries, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Tells the views of the entries added since the last call, in one insertion.
    void Publish();

  private:
    const TMapEntries& entries_;
    int rows_ = 0;
};

// Fills a drop-down: the entries added to the store while it lives become rows when it ends,
// in one insertion, also when an error ends it, and the drop-down is left with none selected.
class TDropDownFilling {
  public:
    TDropDownFilling(QComboBox& dropDown, TMapListModel& rows) : dropDown_(dropDown), rows_(rows) {}
    TDropDownFilling(const TDropDownFilling&) = delete;
    TDropDownFilling& operator=(const TDropDownFilling&) = delete;
    ~TDropDownFilling();

  private:
    QComboBox& dropDown_;
    TMapListModel& rows_;
};

} // namespace ui::qt
