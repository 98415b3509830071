/*
 * Takes a snapshot of a live object tree as plain Scene data and prints it as text or JSON.
 * SceneTree first gives each object it places one parent and a label among its siblings;
 * captureScene then records every path before it reads property values, because a value may refer
 * to an object further on in the tree. Detached objects follow as trees of their own, and last the
 * trace entries are grouped by object, binding and evaluation. The printers work from the finished
 * Scene alone and do not query the engine.
 */
#include "scenetree.h"

#include "scenetext.h"

#include "ze/tavo/ztavoitem.h"
#include "ze/zcolor.h"
#include "ze/zobjectlist.h"
#include "ze/zurl.h"

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>

namespace dekscene {

bool holdsObject(ZMetaType type) { return type.flags() & ZMetaType::PointerToZObject; }

// Gives the fields of a value type only if every one of them can be both read and written through
// the value accessors. One field without them makes the whole type opaque, and valueOf then falls
// back to its debug string.
const ZMetaObject *valueTypeFields(ZMetaType type) {
    if (!type.isValid() || holdsObject(type)) return nullptr;
    const ZMetaObject *m = type.metaObject();
    if (!m || m->propertyCount() == 0) return nullptr;
    for (int i = 0; i < m->propertyCount(); ++i)
        if (!m->property(i)->valueGetter || !m->property(i)->valueSetter) return nullptr;
    return m;
}

namespace {
// The enumeration of `meta` or a base named after `name` (orientation: Orientation,
// alignment: AlignmentFlag, weight: FontWeight).
const ZMetaEnum *enumerationNamedAfter(const ZMetaObject *meta, std::string_view name) {
    // Also guards the access to the first character below.
    if (name.empty()) return nullptr;
    std::string capitalised(name);
    capitalised[0] = char(std::toupper(uint8_t(capitalised[0])));
    // Goes from the class towards its bases, so the nearest class with a match wins. Within one
    // class the first enumeration that fits in any of the three ways is taken, even if a later one
    // has exactly the name.
    for (const ZMetaObject *m = meta; m; m = m->superClass())
        for (int e = 0; e < m->enumCount(); ++e) {
            std::string_view n = m->ownEnum(e).name;
            if (n == capitalised || n == capitalised + "Flag" || (n.size() > capitalised.size() && n.ends_with(capitalised)))
                return &m->ownEnum(e);
        }
    return nullptr;
}

const ZMetaObject *holder(const char *name) { return ZMetaType::fromName(name).metaObject(); }
} // namespace

// Only int properties can have an enumeration. The one declared for the property comes first, then
// one found by name in the class and its bases, and last one found by name in "Ze".
const ZMetaEnum *enumerationOf(const ZMetaObject *meta, int index) {
    const ZMetaPropertyDecl *decl = meta ? meta->property(index) : nullptr;
    if (!decl || decl->type != ZMetaType::fromType<int>()) return nullptr;
    if (const ZMetaEnum *e = meta->propertyEnum(index)) return e;
    if (const ZMetaEnum *e = enumerationNamedAfter(meta, decl->name)) return e;
    return enumerationNamedAfter(holder("Ze"), decl->name);
}

// The counterpart of enumerationOf for fields of value types. Fonts and easing curves have their
// enumerations in a separate holder, which is searched before "Ze"; the names in the value type
// itself are not searched.
const ZMetaEnum *fieldEnumeration(const ZMetaObject *fields, int fieldIndex) {
    const ZMetaPropertyDecl *decl = fields ? fields->property(fieldIndex) : nullptr;
    if (!decl || decl->type != ZMetaType::fromType<int>()) return nullptr;
    if (const ZMetaEnum *e = fields->propertyEnum(fieldIndex)) return e;
    const std::string_view type = fields->className();
    const char *own = type == "ZFont" ? "ZTavoFontEnums" : type == "ZEasingCurve" ? "ZDekEasingEnums" : nullptr;
    if (const ZMetaEnum *e = own ? enumerationNamedAfter(holder(own), decl->name) : nullptr) return e;
    return enumerationNamedAfter(holder("Ze"), decl->name);
}

// An exact match wins, and among keys of equal value the first. The result is empty when the value
// cannot be spelled by keys, so callers show the bare number.
std::string enumerationKey(const ZMetaEnum &e, int value) {
    for (const ZMetaEnumKey &k : e.keys)
        if (k.value == value) return k.name;
    if (!e.isFlag || value == 0) return {};
    // Flags: the keys of single bits and of groups of bits the value holds whole, in order.
    std::string keys;
    int covered = 0;
    for (const ZMetaEnumKey &k : e.keys) {
        // Skips a zero key, a key with a bit the value lacks, and a key that adds nothing new.
        // With keys A=1, B=2, AB=3, C=4 the value 7 gives "A|B|C": AB is skipped because A and B
        // already cover 3. Were AB listed first, the result would be "AB|C".
        if (k.value == 0 || (k.value & ~value) != 0 || (k.value & ~covered) == 0) continue;
        keys += (keys.empty() ? "" : "|") + std::string(k.name);
        covered |= k.value;
    }
    // A bit without a key makes the whole spelling fail: with the same keys, 9 covers only 1 and
    // gives an empty string rather than a misleading "A".
    return covered == value ? keys : std::string();
}

// Reads the pointer straight from the variant's storage. The cast is unchecked, so the type test
// has to come first; null means either no object type or an object property that is null.
ZObject *objectIn(const ZVariant &v) {
    return holdsObject(v.metaType()) ? *static_cast<ZObject *const *>(v.constData()) : nullptr;
}

namespace {
const char *sourceName(const ZDekEngine &engine, const ZObject *o, int index) {
    // Only a source reported as Default is refined; all others keep the engine's own name.
    ZDekEngine::ValueSource how = engine.valueSource(o, index);
    // A host property computed from others (leftPadding from padding, ...) is derived, not a default.
    if (how == ZDekEngine::Default && o->metaObject()->property(index)->getter && !o->isPropertyWritten(index))
        return "derived";
    return ZDekEngine::valueSourceName(how);
}
} // namespace

namespace {
// Whether property `index` of `holder` holds its object rather than points at one: the document
// made the object as its value, an application's write put it there, or the holder keeps the
// object for good (a palette, a border). currentItem, target and the like only point.
bool holdsItsObject(const ZDekEngine &engine, const ZObject *holder, int index) {
    if (holder->metaObject()->property(index)->flags & ZMetaPropertyDecl::Constant) return true;
    ZDekEngine::ValueSource how = engine.valueSource(holder, index);
    return how == ZDekEngine::Constant || how == ZDekEngine::Assigned;
}

const ZTavoItem *asItem(const ZObject *o) { return ze_objectcast<ZTavoItem>(o); }
} // namespace

SceneTree::SceneTree(const ZDekEngine &engine, const ZObject *root, const DetachedList *detached,
                     const SceneTree *outside) {
    // A detached object is left out until a property comes to hold it again.
    auto leftOut = [&](const ZObject *o, const ZObject *from) {
        // Keeps objects already shown in another tree from appearing a second time in this one.
        if (outside && outside->contains(o)) return true;
        if (detached)
            for (const Detached &d : *detached)
                if (d.object == o) {
                    // Only `from`, the object through which `o` was just met, is asked whether it
                    // holds `o`. A refused object is not remembered as seen, so it can still be
                    // let in when it is met again through an object that does hold it.
                    const ZMetaObject *m = from->metaObject();
                    for (int i = 0; i < m->propertyCount(); ++i)
                        if (holdsObject(m->property(i)->type) && objectIn(from->readProperty(i)) == o &&
                            holdsItsObject(engine, from, i))
                            return false;
                    return true;
                }
        return false;
    };
    // Every object the root reaches by ownership or by placement, in the order first met.
    std::vector<const ZObject *> reached{root};
    // The keys are the set of objects seen so far; the parents stay null until `place` has chosen
    // them.
    std::unordered_map<const ZObject *, const ZObject *> parentOf{{root, nullptr}};
    auto reach = [&](const ZObject *o, const ZObject *from) {
        if (!parentOf.count(o) && !leftOut(o, from)) parentOf.emplace(o, nullptr), reached.push_back(o);
    };
    // `reached` is also the work queue: `reach` appends to it during the loop, which may
    // reallocate it, so it is walked by index and not by iterator.
    for (size_t i = 0; i < reached.size(); ++i) {
        for (const ZObject *child : reached[i]->children()) reach(child, reached[i]);
        if (const ZTavoItem *item = asItem(reached[i]))
            for (const ZTavoItem *child : item->childItems()) reach(child, reached[i]);
    }
    // Each under its visual parent, else its owner. A parent is one that reaches the root itself,
    // so an item placed into an object of its own (a cycle through owners and visual parents)
    // falls back to its owner.
    enum State { Unknown, Visiting, Placed, Lost };
    // The root starts out as Placed, which is where every successful climb in `place` ends.
    std::unordered_map<const ZObject *, State> state{{root, Placed}};
    auto upwards = [](const ZObject *o) {
        const ZTavoItem *item = asItem(o);
        return std::array<const ZObject *, 2>{item ? item->parentItem() : nullptr, o->parent()};
    };
    std::function<bool(const ZObject *)> place = [&](const ZObject *o) {
        State &now = state[o];
        // An object still being visited counts as not placed, so a cycle ends here and the caller
        // tries its next candidate. Say the root owns A, A owns B, and A is visually placed in B:
        // A asks B, B finds A being visited and becomes Lost, and A falls back to its owner, the
        // root.
        if (now != Unknown) return now == Placed;
        now = Visiting;
        // The visual parent is tried before the owner, and only objects that were reached qualify
        // as parents.
        for (const ZObject *up : upwards(o))
            if (up && parentOf.count(up) && place(up)) {
                parentOf[o] = up;
                return (state[o] = Placed) == Placed;
            }
        state[o] = Lost;
        return false;
    };
    for (const ZObject *o : reached) place(o);
    // One cut off while a cycle was being followed joins a parent placed since.
    for (bool changed = true; changed;) {
        changed = false;
        for (const ZObject *o : reached)
            if (state[o] != Placed)
                for (const ZObject *up : upwards(o))
                    if (up && state.count(up) && state[up] == Placed) {
                        parentOf[o] = up;
                        state[o] = Placed;
                        changed = true;
                        break;
                    }
    }
    // The children of each: those it owns in their order, then the items placed in it from elsewhere.
    auto placedIn = [&](const ZObject *child, const ZObject *o) {
        // An object can turn up in its owner's list and in its visual parent's list; comparing
        // with the chosen parent makes it appear under only one of them.
        auto it = parentOf.find(child);
        return it != parentOf.end() && it->second == o && state[child] == Placed;
    };
    std::unordered_map<const ZObject *, std::vector<ZObject *>> placed;
    for (const ZObject *o : reached) {
        if (state[o] != Placed) continue;
        std::vector<ZObject *> &list = placed[o];
        for (ZObject *child : o->children())
            if (placedIn(child, o)) list.push_back(child);
        // Items that `o` also owns were listed by the loop above, so only those with another owner
        // are added here.
        if (const ZTavoItem *item = asItem(o))
            for (ZTavoItem *child : item->childItems())
                if (child->parent() != o && placedIn(child, o)) list.push_back(child);
    }
    for (const ZObject *o : reached) {
        if (state[o] != Placed) continue;
        const std::vector<ZObject *> &list = placed[o];
        std::map<const ZObject *, std::string> byProperty;
        const ZMetaObject *m = o->metaObject();
        for (int i = 0; i < m->propertyCount(); ++i) {
            if (!holdsObject(m->property(i)->type)) continue;
            const ZObject *held = objectIn(o->readProperty(i));
            // A property labels a child only if it holds the object and the object is placed right
            // under `o`. A property that merely points at a child leaves it to its id or position.
            if (held && placedIn(held, o) && holdsItsObject(engine, o, i))
                byProperty.emplace(held, m->property(i)->name); // the first property wins
        }
        // An id labels a child only when no sibling has it too (instances of one component share it).
        std::map<std::string, int> idCount;
        // Children labelled by a property are not counted, so their ids do not make a sibling's id
        // ambiguous.
        for (const ZObject *child : list)
            if (!byProperty.count(child))
                if (std::string id = engine.objectId(child); !id.empty()) ++idCount[id];
        // Makes an entry for every placed object, even one without children.
        std::vector<LabelledChild> &out = children_[o];
        // Counts the children not labelled by a property, including those labelled by an id. For a
        // held background, an item with the id "a" and an item without one, the labels are
        // "background", "a" and "[1]".
        int position = 0;
        for (ZObject *child : list) {
            if (auto it = byProperty.find(child); it != byProperty.end()) {
                out.push_back({it->second, child});
                continue;
            }
            std::string id = engine.objectId(child);
            const bool unique = !id.empty() && idCount[id] == 1;
            out.push_back({unique ? id : "[" + std::to_string(position) + "]", child});
            ++position;
        }
    }
}

// An object that is not in the tree gets the shared empty list, so the reference returned is valid
// in either case.
const std::vector<LabelledChild> &SceneTree::children(const ZObject *object) const {
    static const std::vector<LabelledChild> none;
    auto it = children_.find(object);
    return it == children_.end() ? none : it->second;
}

// The root's path is empty, so its children start without a dot. "indicator" with "[0]" gives
// "indicator[0]", with "width" it gives "indicator.width".
std::string joinPath(const std::string &parent, const std::string &label) {
    if (parent.empty()) return label;
    return label.starts_with("[") ? parent + label : parent + "." + label;
}

Value::Value() = default;

// Tests the types in turn and fills in only the parts of Value that belong to the kind found.
// Paths of objects are not known here; Capture::resolve adds them afterwards.
Value valueOf(const ZVariant &v, const ZMetaEnum *e) {
    Value out;
    if (!v.isValid()) return out;
    // A variant inside a variant is unwrapped. The enumeration is not passed on, so a number found
    // that way has no key.
    if (const ZVariant *inner = v.get<ZVariant>()) return valueOf(*inner);
    if (const double *d = v.get<double>()) out.kind = Value::Number, out.number = *d;
    else if (const int *i = v.get<int>()) {
        out.kind = Value::Number, out.number = *i;
        if (e) out.key = enumerationKey(*e, *i);
    } else if (const ZObjectList *list = v.get<ZObjectList>()) {
        // Listed objects are recorded by class name and pointer only; their own properties are not
        // followed, which keeps lists that refer back to their holder from recursing.
        out.kind = Value::Objects;
        for (ZObject *o : list->objects()) {
            Value item;
            item.kind = Value::Object;
            item.object = o;
            item.text = o->metaObject()->className();
            out.items.push_back(std::move(item));
        }
    }
    else if (const bool *b = v.get<bool>()) out.kind = Value::Boolean, out.boolean = *b;
    else if (const ZString *s = v.get<ZString>()) out.kind = Value::String, out.text = s->toUtf8();
    else if (const ZUrl *u = v.get<ZUrl>()) out.kind = Value::String, out.text = u->toString().toUtf8();
    else if (const ZColor *c = v.get<ZColor>()) {
        if (c->isValid()) out.kind = Value::Color, out.text = c->name();
        else out.kind = Value::Null; // no colour of its own
    } else if (holdsObject(v.metaType())) {
        out.object = objectIn(v);
        out.kind = out.object ? Value::Object : Value::Null;
        if (out.object) out.text = out.object->metaObject()->className();
    } else if (const ZMetaObject *fields = valueTypeFields(v.metaType())) {
        // Each field is read out of the value's storage and converted by this same function, so
        // value types within value types nest.
        out.kind = Value::Fields;
        for (int i = 0; i < fields->propertyCount(); ++i)
            out.fields.emplace_back(fields->property(i)->name,
                                    valueOf(fields->property(i)->valueGetter(v.constData()), fieldEnumeration(fields, i)));
    } else {
        out.kind = Value::Other;
        out.text = v.toDebugString();
    }
    return out;
}

const char *whereName(TracedObject::Where where) {
    switch (where) {
    case TracedObject::InTree: return "tree";
    case TracedObject::Detached: return "detached";
    case TracedObject::Destroyed: return "destroyed";
    case TracedObject::Elsewhere: return "elsewhere";
    }
    return "elsewhere";
}

namespace {
// Holds the paths of one capture. `paths` has to be complete before `node` runs, since `resolve`
// looks up objects anywhere in the tree.
struct Capture {
    const ZDekEngine &engine;
    std::map<const ZObject *, std::string> paths;        // in the tree
    std::map<const ZObject *, std::string> detachedPaths; // detached: where it was, and below it

    void label(const SceneTree &tree, std::map<const ZObject *, std::string> &into, const ZObject *o,
               const std::string &path) {
        // An object labelled before keeps its first path; this matters for `detachedPaths`, which
        // several detached trees fill.
        into.emplace(o, path);
        for (const LabelledChild &c : tree.children(o)) label(tree, into, c.object, joinPath(path, c.label));
    }
    void resolve(Value &v) const {
        if (v.kind == Value::Object) {
            auto it = paths.find(v.object);
            // The root's path is empty, so `inTree` is what tells the root from an object without
            // a path. Detached objects are not looked up here and count as outside the tree.
            v.inTree = it != paths.end();
            if (v.inTree) v.path = it->second;
        }
        // Values nest, so an object inside a field or a list gets its path as well.
        for (auto &f : v.fields) resolve(f.second);
        for (Value &item : v.items) resolve(item);
    }
    // Copies one object and, recursively, what the tree places below it. Child paths are built by
    // joinPath just as in `label`, so both agree.
    Node node(const SceneTree &tree, const ZObject *o, const std::string &label, const std::string &path) const {
        Node n;
        n.label = label;
        n.path = path;
        n.type = o->metaObject()->className();
        n.id = engine.objectId(o);
        const ZMetaObject *m = o->metaObject();
        for (int i = 0; i < m->propertyCount(); ++i) {
            const ZMetaPropertyDecl *p = m->property(i);
            Property prop{p->name, p->type.name() ? p->type.name() : "?", sourceName(engine, o, i),
                          valueOf(o->readProperty(i), enumerationOf(m, i))};
            resolve(prop.value);
            n.properties.push_back(std::move(prop));
        }
        for (const LabelledChild &c : tree.children(o))
            n.children.push_back(node(tree, c.object, c.label, joinPath(path, c.label)));
        return n;
    }
};
} // namespace

Scene captureScene(const ZDekEngine &engine, const ZObject *root, const std::vector<ZDekEngine::TraceEntry> *trace,
                   const DetachedList &detached) {
    Capture capture{engine, {}, {}};
    const SceneTree tree(engine, root, &detached);
    // Has to come before any call of `node`: a property of the first object may point at the last
    // one.
    capture.label(tree, capture.paths, root, "");
    Scene scene;
    scene.root = capture.node(tree, root, "", "");
    for (const Detached &d : detached) {
        if (tree.contains(d.object)) continue; // held again by the tree
        // The detached object is the root of its own tree, and a root is not put to the test for
        // detached objects. Passing `tree` as `outside` leaves out whatever the main tree already
        // shows.
        const SceneTree apart(engine, d.object, &detached, &tree);
        capture.label(apart, capture.detachedPaths, d.object, d.was);
        // Paths inside a detached node are relative to that node, while `detachedPaths`, used for
        // the trace, start from where the object was.
        scene.detached.push_back({d.was, capture.node(apart, d.object, "", "")});
    }
    if (!trace) return scene;
    // Tells a trace without entries from no trace at all; the printers then still write the
    // section.
    scene.traced = true;
    // Grouped by object (in the order of their first read), then by binding; the reads of one
    // evaluation carry its number, so each run of a binding is its own list.
    std::map<std::pair<const ZObject *, std::string>, size_t> objectIndex; // a destroyed one by its class
    std::map<std::pair<size_t, std::string>, uint64_t> lastEvaluation;    // of (object, binding)
    for (const ZDekEngine::TraceEntry &e : *trace) {
        // A destroyed object has only its class name left as a key, so destroyed objects of one
        // class share an entry. The index stored is the slot the new entry is about to take; for a
        // known key emplace changes nothing.
        auto [it, added] = objectIndex.emplace(std::make_pair(e.object, e.object ? std::string() : e.destroyedClass),
                                               scene.trace.size());
        if (added) {
            TracedObject t;
            if (auto p = capture.paths.find(e.object); e.object && p != capture.paths.end()) {
                t.where = TracedObject::InTree, t.path = p->second;
            } else if (auto q = capture.detachedPaths.find(e.object); e.object && q != capture.detachedPaths.end()) {
                t.where = TracedObject::Detached, t.path = q->second;
            } else {
                t.where = e.object ? TracedObject::Elsewhere : TracedObject::Destroyed;
            }
            t.type = e.object ? e.object->metaObject()->className() : e.destroyedClass;
            scene.trace.push_back(std::move(t));
        }
        // Taken only after the push_back above, which may have moved the elements.
        TracedObject &object = scene.trace[it->second];
        TracedBinding *binding = nullptr;
        for (TracedBinding &b : object.bindings)
            if (b.property == e.property) binding = &b;
        if (!binding) binding = &object.bindings.emplace_back(TracedBinding{e.property, {}});
        // The last number is kept per object and binding, so reads of other bindings in between do
        // not split a run. Reads numbered 4, 4, 7 of one binding become two lists, of two reads
        // and of one.
        auto [last, first] = lastEvaluation.emplace(std::make_pair(it->second, e.property), e.evaluation);
        if (first || last->second != e.evaluation || binding->evaluations.empty()) binding->evaluations.emplace_back();
        last->second = e.evaluation;
        binding->evaluations.back().push_back({e.kind, e.name, e.failed});
    }
    return scene;
}

// ---- text -------------------------------------------------------------------------------------

std::string valueText(const Value &v) {
    switch (v.kind) {
    case Value::Undefined: return "undefined";
    case Value::Null: return "null";
    case Value::Boolean: return v.boolean ? "true" : "false";
    // An enumeration shows both its number and its key, as in "1 (Key)".
    case Value::Number: return v.key.empty() ? formatNumber(v.number) : formatNumber(v.number) + " (" + v.key + ")";
    case Value::String: return zJsonQuoted(v.text);
    case Value::Color: return v.text;
    // An empty path is written as "root"; an object outside the tree shows its class name only.
    case Value::Object: return v.inTree ? v.text + " (" + (v.path.empty() ? "root" : v.path) + ")" : v.text;
    case Value::Fields: {
        std::string s = "{";
        for (size_t i = 0; i < v.fields.size(); ++i)
            s += (i ? ", " : "") + v.fields[i].first + ": " + valueText(v.fields[i].second);
        return s + "}";
    }
    case Value::Objects: {
        std::string s = "[";
        for (size_t i = 0; i < v.items.size(); ++i) s += (i ? ", " : "") + valueText(v.items[i]);
        return s + "]";
    }
    case Value::Other: return v.text;
    }
    return "undefined";
}

namespace {
// The top node of a tree has no label and is introduced by its type alone.
std::string header(const Node &n) {
    std::string s = n.label.empty() ? n.type : n.label + ": " + n.type;
    if (!n.id.empty()) s += " (id " + n.id + ")";
    return s;
}

// The column widths are minimums: a longer name or value is written whole and pushes the rest of
// its line to the right.
void printNode(const Node &n, int depth, std::FILE *out) {
    std::string pad(size_t(depth) * 2, ' ');
    std::fprintf(out, "%s%s\n", pad.c_str(), header(n).c_str());
    for (const Property &p : n.properties)
        std::fprintf(out, "%s  %-28s %-30s %s\n", pad.c_str(), p.name.c_str(), valueText(p.value).c_str(), p.source.c_str());
    for (const Node &c : n.children) printNode(c, depth + 1, out);
}

std::string readsText(const std::vector<Read> &reads) {
    std::string s;
    for (const Read &r : reads) s += (s.empty() ? "" : ", ") + r.kind + " " + r.name + (r.failed ? " (failed)" : "");
    return s;
}

std::string tracedName(const TracedObject &o) {
    switch (o.where) {
    case TracedObject::InTree: return o.path.empty() ? "(root) " + o.type : o.path + ": " + o.type;
    case TracedObject::Detached: return "(detached, was " + o.path + ") " + o.type;
    case TracedObject::Destroyed: return "(destroyed) " + o.type;
    case TracedObject::Elsewhere: return "(outside the tree) " + o.type;
    }
    return o.type;
}
} // namespace

void printText(const Scene &scene, std::FILE *out) {
    printNode(scene.root, 0, out);
    for (const DetachedNode &d : scene.detached) {
        std::fprintf(out, "detached (was %s)\n", d.was.c_str());
        // Printed one level deeper, so that the node is indented below its "detached" line.
        printNode(d.node, 1, out);
    }
    if (!scene.traced) return;
    std::fprintf(out, "trace\n");
    for (const TracedObject &o : scene.trace) {
        std::string name = tracedName(o);
        std::fprintf(out, "  %s\n", name.c_str());
        for (const TracedBinding &b : o.bindings) {
            // Reads made outside a binding carry an empty property name.
            std::fprintf(out, "    %s\n", b.property.empty() ? "(no binding)" : b.property.c_str());
            for (size_t i = 0; i < b.evaluations.size(); ++i)
                std::fprintf(out, "      %zu: %s\n", i + 1, readsText(b.evaluations[i]).c_str());
        }
    }
}

// ---- JSON -------------------------------------------------------------------------------------

std::string jsonValue(const Value &v) {
    // Undefined and null both become null, so unlike the text output the JSON value does not tell
    // them apart.
    switch (v.kind) {
    case Value::Undefined:
    case Value::Null: return "null";
    case Value::Boolean: return v.boolean ? "true" : "false";
    case Value::Number: {
        // JSON has no spelling for the non-finite numbers: they are the strings text output uses.
        // A negative zero is written -0.0, which JSON readers take as a double and keep its sign.
        std::string n = formatNumber(v.number);
        if (n == "-0") return "-0.0";
        return std::isfinite(v.number) ? n : zJsonQuoted(n);
    }
    case Value::String:
    case Value::Color:
    case Value::Other: return zJsonQuoted(v.text);
    case Value::Object: {
        std::string s = "{\"type\": " + zJsonQuoted(v.text);
        // The root has the path "" here, not the word "root" as in text; a missing "path" means
        // the object is not in the tree.
        if (v.inTree) s += ", \"path\": " + zJsonQuoted(v.path);
        return s + "}";
    }
    case Value::Fields: {
        std::string s = "{";
        for (size_t i = 0; i < v.fields.size(); ++i)
            s += (i ? ", " : "") + zJsonQuoted(v.fields[i].first) + ": " + jsonValue(v.fields[i].second);
        return s + "}";
    }
    case Value::Objects: {
        std::string s = "[";
        for (size_t i = 0; i < v.items.size(); ++i) s += (i ? ", " : "") + jsonValue(v.items[i]);
        return s + "]";
    }
    }
    return "null";
}

namespace {
// The enumeration keys beside a value: "key" for a number, "keys" by field for a value type.
std::string jsonKeys(const Value &v) {
    // The result begins with a comma because jsonNode puts it directly behind the value. Only the
    // direct fields of a value type are covered, not fields nested deeper.
    if (!v.key.empty()) return ", \"key\": " + zJsonQuoted(v.key);
    std::string keys;
    for (const auto &[field, value] : v.fields)
        if (!value.key.empty()) keys += (keys.empty() ? "" : ", ") + zJsonQuoted(field) + ": " + zJsonQuoted(value.key);
    return keys.empty() ? std::string() : ", \"keys\": {" + keys + "}";
}

void jsonNode(const Node &n, int depth, std::FILE *out) {
    // The opening brace is written without padding and the closing one without a newline, since
    // the caller has already set the position and adds what follows.
    std::string pad(size_t(depth) * 2, ' ');
    std::fprintf(out, "{\"label\": %s, \"path\": %s, \"type\": %s", zJsonQuoted(n.label).c_str(), zJsonQuoted(n.path).c_str(),
                 zJsonQuoted(n.type).c_str());
    if (!n.id.empty()) std::fprintf(out, ", \"id\": %s", zJsonQuoted(n.id).c_str());
    std::fprintf(out, ",\n%s \"properties\": [", pad.c_str());
    for (size_t i = 0; i < n.properties.size(); ++i) {
        const Property &p = n.properties[i];
        std::fprintf(out, "%s\n%s  {\"name\": %s, \"type\": %s, \"value\": %s%s, \"source\": %s}", i ? "," : "", pad.c_str(),
                     zJsonQuoted(p.name).c_str(), zJsonQuoted(p.type).c_str(), jsonValue(p.value).c_str(), jsonKeys(p.value).c_str(),
                     zJsonQuoted(p.source).c_str());
    }
    std::fprintf(out, "],\n%s \"children\": [", pad.c_str());
    for (size_t i = 0; i < n.children.size(); ++i) {
        // The comma goes before each element except the first, so none trails at the end; the
        // lists below do the same.
        std::fprintf(out, "%s\n%s  ", i ? "," : "", pad.c_str());
        jsonNode(n.children[i], depth + 1, out);
    }
    std::fprintf(out, "]}");
}

std::string jsonStrings(const std::vector<std::string> &list) {
    std::string s = "[";
    for (size_t i = 0; i < list.size(); ++i) s += (i ? ", " : "") + zJsonQuoted(list[i]);
    return s + "]";
}
} // namespace

void printJson(const Scene &scene, std::FILE *out) {
    // captureScene does not fill in the document, the assignments or the warnings; they have to be
    // set on the Scene before it is printed.
    std::fprintf(out, "{\"document\": %s,\n \"set\": %s,\n \"warnings\": %s,\n \"root\": ", zJsonQuoted(scene.document).c_str(),
                 jsonStrings(scene.assignments).c_str(), jsonStrings(scene.warnings).c_str());
    jsonNode(scene.root, 0, out);
    // The key is left out when nothing is detached, whereas "trace" is written even as an empty
    // list once tracing was on.
    if (!scene.detached.empty()) {
        std::fprintf(out, ",\n \"detached\": [");
        for (size_t i = 0; i < scene.detached.size(); ++i) {
            std::fprintf(out, "%s\n  {\"was\": %s, \"node\": ", i ? "," : "", zJsonQuoted(scene.detached[i].was).c_str());
            jsonNode(scene.detached[i].node, 1, out);
            std::fprintf(out, "}");
        }
        std::fprintf(out, "]");
    }
    if (scene.traced) {
        std::fprintf(out, ",\n \"trace\": [");
        for (size_t i = 0; i < scene.trace.size(); ++i) {
            const TracedObject &o = scene.trace[i];
            // Other objects get a null path, which keeps them distinct from the root and its empty
            // string.
            const bool hasPath = o.where == TracedObject::InTree || o.where == TracedObject::Detached;
            std::fprintf(out, "%s\n  {\"where\": %s, \"path\": %s, \"type\": %s, \"bindings\": [", i ? "," : "",
                         zJsonQuoted(whereName(o.where)).c_str(), hasPath ? zJsonQuoted(o.path).c_str() : "null",
                         zJsonQuoted(o.type).c_str());
            for (size_t j = 0; j < o.bindings.size(); ++j) {
                const TracedBinding &b = o.bindings[j];
                std::fprintf(out, "%s\n    {\"property\": %s, \"evaluations\": [", j ? "," : "", zJsonQuoted(b.property).c_str());
                for (size_t k = 0; k < b.evaluations.size(); ++k) {
                    std::fprintf(out, "%s[", k ? ", " : "");
                    // "failed" is written only when true, so readers have to take its absence as
                    // false.
                    for (size_t r = 0; r < b.evaluations[k].size(); ++r)
                        std::fprintf(out, "%s{\"kind\": %s, \"name\": %s%s}", r ? ", " : "",
                                     zJsonQuoted(b.evaluations[k][r].kind).c_str(), zJsonQuoted(b.evaluations[k][r].name).c_str(),
                                     b.evaluations[k][r].failed ? ", \"failed\": true" : "");
                    std::fprintf(out, "]");
                }
                std::fprintf(out, "]}");
            }
            std::fprintf(out, "]}");
        }
        std::fprintf(out, "]");
    }
    std::fprintf(out, "}\n");
}

} // namespace dekscene
