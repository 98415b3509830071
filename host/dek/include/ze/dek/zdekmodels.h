// The models a view or a combo box can be given besides a number of rows: a list value (one row
// per element) and a small item model (rows of cells in columns, each cell a value per role; rows
// may hold rows of their own, for a tree). ZDekModelEntries reads any of them as entries.
#pragma once

#include "ze/zmetatype.h"
#include "ze/zobject.h"
#include "ze/zstring.h"
#include "ze/zvariant.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A list value: `["Apple", "Banana"]`, `[1, 2, 3]`.
using ZDekList = std::vector<ZVariant>;

// A place in an item model: a row and a column under a parent row; invalid when it names none.
struct ZDekModelIndex {
    int row = -1, column = -1;
    const void *node = nullptr; // the row's entry in its model
    // The model's serial number. Serials are never reused, so a model answers only its own
    // indexes and never follows the node of another model, whether that model lives or is gone.
    std::uint64_t model = 0;
    bool isValid() const { return node != nullptr; }
    friend bool operator==(const ZDekModelIndex &, const ZDekModelIndex &) = default;
};

namespace ZePrivate {
ZE_DECLARE_BUILTIN_METATYPE(ZDekList)
ZE_DECLARE_BUILTIN_METATYPE(ZDekModelIndex)
} // namespace ZePrivate

// Roles by number as the `Ze.ItemDataRole` enumeration has them (roleNumber() gives the number of one
// of them), and by name as delegates read them (`model.display`, `model.edit`).
class ZDekItemModel : public ZObject {
    ZE_OBJECT
public:
    enum Role { DisplayRole, DecorationRole, EditRole, ToolTipRole, UserRole };
    static int roleNumber(Role role);
    explicit ZDekItemModel(ZObject *parent = nullptr);
    ~ZDekItemModel() override;
    static const ZMetaTypeInterface pointerMetaType; // "ZDekItemModel*"

    int rowCount(const ZDekModelIndex &parent = {}) const;
    int columnCount() const { return columns_; }
    void setColumnCount(int columns);
    // Row `row`, column `column` under `parent`; invalid outside the model.
    ZDekModelIndex index(int row, int column, const ZDekModelIndex &parent = {}) const;
    ZDekModelIndex parent(const ZDekModelIndex &index) const;
    // How many rows lie above the row of `index` (0 for a top-level row).
    int depth(const ZDekModelIndex &index) const;
    // A new last row under `parent`; its index in column 0.
    ZDekModelIndex appendRow(const ZDekModelIndex &parent = {});
    // The value of `role` in the cell; invalid when the cell has none.
    ZVariant data(const ZDekModelIndex &index, int role) const;
    // A model made from declared rows also gives the value to the row it came from.
    virtual bool setData(const ZDekModelIndex &index, const ZVariant &value, int role);
    // Drops every row. Indexes of them find nothing from then on (their rows are kept, unreached,
    // until the model goes, so that an index a view still holds never points at freed memory).
    void clear();
    // The role a delegate reads as `name`; -1 for none.
    int role(std::string_view name) const;
    void addRole(int role, const char *name);
    const std::vector<std::pair<int, std::string>> &roleNames() const { return roles_; }

private:
    struct Node;
    Node *nodeOf(const ZDekModelIndex &index) const;
    ZDekModelIndex indexOf(int row, int column, const Node *node) const { return {row, column, node, serial_}; }
    void changed();
    const std::uint64_t serial_;
    std::unique_ptr<Node> root_;
    std::vector<std::unique_ptr<Node>> retired_; // the roots of cleared rows
    int columns_ = 1;
    std::vector<std::pair<int, std::string>> roles_;
};

// The entries a model value stands for, read the one way every view, repeater and combo box
// reads them: a number n gives the entries 0 to n - 1 (a fraction cut off, none below 1), a list
// value one entry per element, an item model its top-level rows (their display role as their
// data); anything else none.
class ZDekModelEntries {
public:
    explicit ZDekModelEntries(const ZVariant &model);
    // How many entries the model stands for, however many that is (a count of 1e300 is 1e300).
    double count() const { return count_; }
    // Entry `i`'s data (its `modelData`): its number, its element, its row's display value.
    ZVariant data(int i) const;
    // The element of entry `i` when it is an object (its properties are the entry's roles).
    ZObject *object(int i) const;
    ZDekItemModel *itemModel() const { return items_.data(); }
    // The roles of entry `i` by name: an object element's properties, an item model row's roles.
    std::map<std::string, ZVariant> roles(int i) const;

private:
    ZVariant model_;
    const ZDekList *list_ = nullptr;
    ZPointer<ZDekItemModel> items_;
    double count_ = 0;
};
// A value as a row's text: strings as they are, numbers in the script's form.
ZString zDekDisplayText(const ZVariant &value);
