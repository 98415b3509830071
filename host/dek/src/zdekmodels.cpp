/*
 * Keeps a tree of rows whose cells hold values by role, offers it to scripts through a
 * meta-object, and reads models of several kinds (a number, a list, an item model) entry by entry.
 * An index carries a raw node pointer and the serial of its model, so the item model's lookups
 * pass through nodeOf, which checks both before the node is used. Changes to rows and cells end in
 * a notification of count, in dataChanged, or in both. ZDekModelEntries sits on top: it settles
 * the kind and the number of entries once, at construction, and then answers by position.
 */
#include "ze/dek/zdekmodels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "zdekvalue_p.h"

namespace {
// Numbers as the script prints them.
ZString numberText(double d) { return ZDekPrivate::Value::number(d).toString(); }
} // namespace

// ---- value types ----
namespace {
void debugList(const ZMetaTypeInterface *, std::string &out, const void *v) {
    const auto *list = static_cast<const ZDekList *>(v);
    out = "[";
    for (size_t i = 0; i < list->size(); ++i) out += (i ? ", " : "") + (*list)[i].toDebugString();
    out += "]";
}
void debugIndex(const ZMetaTypeInterface *, std::string &out, const void *v) {
    const auto *index = static_cast<const ZDekModelIndex *>(v);
    out = index->isValid() ? "ZDekModelIndex(" + std::to_string(index->row) + ", " + std::to_string(index->column) + ")"
                           : "ZDekModelIndex(invalid)";
}
} // namespace

#define ZE_DEK_VALUE_METATYPE(T, name, debugFn)                                                        \
    const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<T>::metaType = {                                \
        1, alignof(T), sizeof(T),                                                                      \
        ZMetaType::NeedsConstruction | ZMetaType::NeedsDestruction | ZMetaType::RelocatableType, {0},  \
        nullptr, name, &ZMetaTypeOps<T>::defaultCtr, &ZMetaTypeOps<T>::copyCtr,                        \
        &ZMetaTypeOps<T>::moveCtr, &ZMetaTypeOps<T>::dtor, &ZMetaTypeOps<T>::equals, &debugFn, nullptr};
namespace ZePrivate {
ZE_DEK_VALUE_METATYPE(ZDekList, "ZDekList", debugList)
ZE_DEK_VALUE_METATYPE(ZDekModelIndex, "ZDekModelIndex", debugIndex)
} // namespace ZePrivate
#undef ZE_DEK_VALUE_METATYPE

// ---- the item model ----
struct ZDekItemModel::Node {
    Node *parent = nullptr;
    // Owned through unique_ptr, so a node keeps its address when this vector grows and the
    // pointers held by indexes stay good.
    std::vector<std::unique_ptr<Node>> children;
    // Filled on demand by setData, so it may be shorter than the model's column count; a role
    // appears at most once per cell.
    std::vector<std::vector<std::pair<int, ZVariant>>> cells; // per column: (role, value)
    // A linear search among the siblings; -1 for a root, which has no parent.
    int row() const {
        if (!parent) return -1;
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this) return int(i);
        return -1;
    }
};

namespace {
// An index argument as the script hands it: the value itself or a variant holding it.
ZDekModelIndex indexArgument(const void *arg) {
    // The argument must point to a ZVariant or be null. One nested variant is opened; anything
    // that holds no index gives a default one, which data() and setData() answer as they do any
    // invalid index.
    const auto *v = static_cast<const ZVariant *>(arg);
    const ZVariant *inner = v ? v->get<ZVariant>() : nullptr;
    const ZDekModelIndex *index = (inner ? inner : v) ? (inner ? inner : v)->get<ZDekModelIndex>() : nullptr;
    return index ? *index : ZDekModelIndex{};
}
// A value as it is, out of however many variants hold it (a list's element that passed through
// the script comes back wrapped once more).
ZVariant unwrapped(const ZVariant &v) {
    const ZVariant *value = &v;
    while (const ZVariant *inner = value->get<ZVariant>()) value = inner;
    return *value;
}
using Model = ZDekItemModel;
// Unchecked: it relies on the methods below being called only on objects of this class.
Model *modelOf(ZObject *o) { return static_cast<Model *>(o); }

ZMetaObject::Data itemModelData() {
    const ZMetaType variant = ZMetaType::fromType<ZVariant>(), integer = ZMetaType::fromType<int>();
    const ZMetaType index = ZMetaType::fromType<ZDekModelIndex>();
    // In each method a[0] is the slot for the result and the arguments start at a[1], in the order
    // of the declared types. The script's rowCount takes no parent, so it counts top-level rows
    // only.
    return ZClassDecl("ZDekItemModel", &ZObject::staticMetaObject)
        // The top-level rows; a view that shows the model follows it.
        .computed<int>("count", [](const ZObject *o) { return static_cast<const Model *>(o)->rowCount(); })
        .method(ZMetaMethodDecl{"index", index, {integer, integer}, [](ZObject *o, void **a) {
                                    *static_cast<ZDekModelIndex *>(a[0]) =
                                        modelOf(o)->index(*static_cast<int *>(a[1]), *static_cast<int *>(a[2]));
                                    return true;
                                }})
        .method(ZMetaMethodDecl{"data", variant, {variant, integer}, [](ZObject *o, void **a) {
                                    *static_cast<ZVariant *>(a[0]) =
                                        modelOf(o)->data(indexArgument(a[1]), *static_cast<int *>(a[2]));
                                    return true;
                                }})
        .method(ZMetaMethodDecl{"setData", ZMetaType::fromType<bool>(), {variant, variant, integer},
                                [](ZObject *o, void **a) {
                                    *static_cast<bool *>(a[0]) = modelOf(o)->setData(
                                        indexArgument(a[1]), unwrapped(*static_cast<ZVariant *>(a[2])), *static_cast<int *>(a[3]));
                                    return true;
                                }})
        .method(ZMetaMethodDecl{"rowCount", integer, {}, [](ZObject *o, void **a) {
                                    *static_cast<int *>(a[0]) = modelOf(o)->rowCount();
                                    return true;
                                }})
        .method(zSignalDecl("dataChanged"))
        .data();
}
} // namespace

const ZMetaTypeInterface ZDekItemModel::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(ZDekItemModel, "ZDekItemModel*");
const ZMetaObject ZDekItemModel::staticMetaObject(itemModelData());
ZE_OBJECT_IMPL(ZDekItemModel, ZObject)

namespace {
// The constant exists for its initialiser, which registers the three types while this unit's
// statics are set up, after the descriptors defined above.
const bool modelTypesRegistered = [] {
    ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZDekList>::metaType);
    ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZDekModelIndex>::metaType);
    ZMetaType::registerType(&ZDekItemModel::pointerMetaType);
    return true;
}();
} // namespace

int ZDekItemModel::roleNumber(Role role) {
    struct Key {
        const char *name;
        int fallback;
    };
    static const Key keys[] = {{"DisplayRole", 0}, {"DecorationRole", 1}, {"EditRole", 2}, {"ToolTipRole", 3}, {"UserRole", 0x100}};
    // The role is used directly as a position, so the rows of the table must stay in the order of
    // the Role enumerators.
    const Key &key = keys[role];
    // The number the scene's `Ze.ItemDataRole` gives the role, which is what scripts pass.
    const ZMetaType ze = ZMetaType::fromName("Ze");
    const ZMetaObject *meta = ze.isValid() ? ze.metaObject() : nullptr;
    const ZMetaEnum *e = meta ? meta->findEnum("ItemDataRole") : nullptr;
    int value = key.fallback;
    if (!e || !e->keyToValue(key.name, &value)) return key.fallback;
    return value;
}

namespace {
// Serials start at 1 and are not reused, so an index left from a destroyed model does not match a
// later one, even at the same address. The atomic keeps them distinct across threads.
std::uint64_t nextModelSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
} // namespace

ZDekItemModel::ZDekItemModel(ZObject *parent)
    : ZObject(parent), serial_(nextModelSerial()), root_(std::make_unique<Node>()),
      roles_{{roleNumber(DisplayRole), "display"}, {roleNumber(DecorationRole), "decoration"}, {roleNumber(EditRole), "edit"},
             {roleNumber(ToolTipRole), "toolTip"}} {}
// Defined here because destroying the unique_ptr members needs the complete Node, which only this
// source file has.
ZDekItemModel::~ZDekItemModel() = default;

// An invalid index means the root, which suits a parent argument. Callers that need a real row
// test isValid() first, or they would get the root itself.
ZDekItemModel::Node *ZDekItemModel::nodeOf(const ZDekModelIndex &index) const {
    if (!index.isValid()) return root_.get();
    // An index from elsewhere finds nothing; its node is not even looked at, as it may be freed.
    if (index.model != serial_) return nullptr;
    // A node of this model lives as long as the model, but a cleared row no longer leads here.
    auto *node = static_cast<Node *>(const_cast<void *>(index.node));
    // Rows removed by clear() still link up to their old root, so the walk ends without meeting
    // the current one and the result is null.
    for (Node *up = node; up; up = up->parent)
        if (up == root_.get()) return node;
    return nullptr;
}

int ZDekItemModel::rowCount(const ZDekModelIndex &parent) const {
    // Only column 0 has children: a valid parent in column 1 has 0 rows.
    Node *node = parent.isValid() && parent.column != 0 ? nullptr : nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

// A negative count becomes 0, and then index() finds nothing and setData() refuses every cell.
// Lowering the count drops no stored cells.
void ZDekItemModel::setColumnCount(int columns) { columns_ = std::max(columns, 0); }

ZDekModelIndex ZDekItemModel::index(int row, int column, const ZDekModelIndex &parent) const {
    Node *node = nodeOf(parent);
    if (!node || row < 0 || row >= int(node->children.size()) || column < 0 || column >= columns_) return {};
    return indexOf(row, column, node->children[size_t(row)].get());
}

ZDekModelIndex ZDekItemModel::parent(const ZDekModelIndex &index) const {
    Node *node = index.isValid() ? nodeOf(index) : nullptr;
    // The root has no index of its own, so a top-level row's parent is the invalid index.
    if (!node || !node->parent || node->parent == root_.get()) return {};
    return indexOf(node->parent->row(), 0, node->parent);
}

int ZDekItemModel::depth(const ZDekModelIndex &index) const {
    Node *node = index.isValid() ? nodeOf(index) : nullptr;
    int depth = 0;
    // Counts the ancestors below the root: a top-level row gives 0, its child 1, its grandchild 2.
    // An index that finds no node gives 0 as well.
    for (Node *up = node ? node->parent : nullptr; up && up != root_.get(); up = up->parent) ++depth;
    return depth;
}

ZDekModelIndex ZDekItemModel::appendRow(const ZDekModelIndex &parent) {
    Node *node = nodeOf(parent);
    if (!node) return {};
    auto child = std::make_unique<Node>();
    child->parent = node;
    Node *made = child.get();
    node->children.push_back(std::move(child));
    // The count covers top-level rows only, so a nested row is announced by dataChanged instead.
    if (node == root_.get()) notifyPropertyChanged(metaObject()->indexOfProperty("count"));
    else changed();
    return indexOf(int(node->children.size()) - 1, 0, made);
}

void ZDekItemModel::clear() {
    if (root_->children.empty()) return;
    // The old tree is kept, not freed, because indexes still held outside point to its nodes and
    // nodeOf reads their parent links. The new root must be in place before the notifications, as
    // listeners may ask for rowCount() at once.
    retired_.push_back(std::move(root_));
    root_ = std::make_unique<Node>();
    notifyPropertyChanged(metaObject()->indexOfProperty("count"));
    changed();
}

ZVariant ZDekItemModel::data(const ZDekModelIndex &index, int role) const {
    Node *node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node || index.column < 0 || size_t(index.column) >= node->cells.size()) return {};
    for (const auto &[r, value] : node->cells[size_t(index.column)])
        if (r == role) return value;
    return {};
}

bool ZDekItemModel::setData(const ZDekModelIndex &index, const ZVariant &value, int role) {
    Node *node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node || index.column < 0 || index.column >= columns_) return false;
    // Writing column 2 of an untouched row makes three cells, the first two empty. The reference
    // below is taken only afterwards, since a resize can move the cells.
    if (node->cells.size() <= size_t(index.column)) node->cells.resize(size_t(index.column) + 1);
    auto &cell = node->cells[size_t(index.column)];
    auto it = std::find_if(cell.begin(), cell.end(), [role](const auto &entry) { return entry.first == role; });
    if (it == cell.end()) cell.emplace_back(role, value);
    else it->second = value;
    // Sent for every accepted write, even when the new value equals the old one.
    changed();
    return true;
}

int ZDekItemModel::role(std::string_view name) const {
    for (const auto &[r, n] : roles_)
        if (n == name) return r;
    return -1;
}

void ZDekItemModel::addRole(int role, const char *name) {
    // The first entry for a name wins; a null or already known name is ignored. One number may
    // have several names.
    if (name && this->role(name) < 0) roles_.emplace_back(role, name);
}

void ZDekItemModel::changed() { emitSignal("dataChanged"); }

// ---- rows of any model ----
ZString zDekDisplayText(const ZVariant &value) {
    const ZVariant v = unwrapped(value);
    if (const ZString *s = v.get<ZString>()) return *s;
    // An int takes the same path as a double, so 3 and 3.0 give the same text. A value of a type
    // not tested here gives an empty text.
    if (const int *i = v.get<int>()) return numberText(*i);
    if (const double *d = v.get<double>()) return numberText(*d);
    if (const bool *b = v.get<bool>()) return ZString::fromUtf8(*b ? "true" : "false");
    return {};
}

ZDekModelEntries::ZDekModelEntries(const ZVariant &model) : model_(unwrapped(model)) {
    // A number is a count of entries: 3.7 gives 3, while 0.5, -2, NaN and infinity give 0. For a
    // list, list_ points into model_, so model_ must not change while it is in use.
    if (const int *n = model_.get<int>()) count_ = *n > 0 ? *n : 0;
    else if (const double *d = model_.get<double>()) count_ = std::isfinite(*d) && *d >= 1 ? std::floor(*d) : 0;
    else if ((list_ = model_.get<ZDekList>())) count_ = double(list_->size());
    else if (model_.isValid() && (model_.metaType().flags() & ZMetaType::PointerToZObject)) {
        items_ = ze_objectcast<ZDekItemModel>(*static_cast<ZObject *const *>(model_.constData()));
        // Taken once: rows appended to the item model later are not counted here. An object of
        // another class gives 0 entries.
        count_ = items_ ? items_->rowCount() : 0;
    }
}

ZVariant ZDekModelEntries::data(int i) const {
    if (i < 0 || double(i) >= count_) return {};
    if (list_) return unwrapped((*list_)[size_t(i)]);
    if (ZDekItemModel *items = items_.data())
        return items->data(items->index(i, 0), ZDekItemModel::roleNumber(ZDekItemModel::DisplayRole));
    // With a number as the model, each entry is its own position: a model of 3 gives 0, 1 and 2.
    return ZVariant::fromValue(i);
}

ZObject *ZDekModelEntries::object(int i) const {
    // Only a list's elements can be objects here; an i out of range gives an invalid variant and
    // so null.
    const ZVariant element = list_ ? data(i) : ZVariant();
    return element.isValid() && (element.metaType().flags() & ZMetaType::PointerToZObject)
               ? *static_cast<ZObject *const *>(element.constData())
               : nullptr;
}

std::map<std::string, ZVariant> ZDekModelEntries::roles(int i) const {
    std::map<std::string, ZVariant> roles;
    if (i < 0 || double(i) >= count_) return roles;
    if (ZObject *o = object(i)) {
        const ZMetaObject *meta = o->metaObject();
        // Starts after the properties ZObject itself declares, so only those added by derived
        // classes become roles.
        for (int p = ZObject::staticMetaObject.propertyCount(); p < meta->propertyCount(); ++p)
            roles[meta->property(p)->name] = o->readProperty(p);
    } else if (ZDekItemModel *items = items_.data()) {
        const ZDekModelIndex row = items->index(i, 0);
        for (const auto &[role, name] : items->roleNames()) roles[name] = items->data(row, role);
    }
    // emplace leaves an existing entry alone, so a "display" property of the object or role of the
    // item model takes precedence over this text.
    roles.emplace("display", ZVariant::fromValue(zDekDisplayText(data(i))));
    return roles;
}
