// The scene as the tool reports it: the object tree of an instantiated document, each object
// labelled with how it is reached, every property with its type, value and how it was computed,
// and the lookup trace grouped by object and binding. Printed as text or as JSON from one model.
#pragma once

#include "ze/dek/zdekengine.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace dekscene {

// Whether a property of `type` holds an object (rather than a value).
bool holdsObject(ZMetaType type);
// The object a value of such a type holds; null for a null pointer or any other value.
ZObject *objectIn(const ZVariant &v);
// The field meta-object of a value type (fonts, icons: one property per field, each read and
// written through valueGetter/valueSetter); null for other types.
const ZMetaObject *valueTypeFields(ZMetaType type);

// The enumeration the integer property `index` of `meta` holds: the one it declares, else the
// enumeration named after it (orientation: Orientation; alignment: AlignmentFlag) of its class,
// a base, or the enumeration holders the documents read (Ze, and the font's and easing's for
// their fields). Null when there is none.
const ZMetaEnum *enumerationOf(const ZMetaObject *meta, int index);
// The same for field `fieldIndex` of a value type (font.weight, easing.type).
const ZMetaEnum *fieldEnumeration(const ZMetaObject *fields, int fieldIndex);
// The key of `value` ("IconOnly"), flags as keys joined by '|' ("AlignLeft|AlignTop"); empty
// when the enumeration has no such value.
std::string enumerationKey(const ZMetaEnum &e, int value);

// Objects an application's write took out of the tree (a replaced contentItem, a handle set to
// null): still alive, still children of their parent, but no longer part of the scene. The tree
// leaves them out, so that the paths of the others stay what they were.
struct Detached {
    std::string was; // the path that reached it before
    ZObject *object = nullptr;
};
using DetachedList = std::vector<Detached>;

// A child of an object in the tree and the label that reaches it.
struct LabelledChild {
    std::string label;
    ZObject *object = nullptr;
};
// The objects of a scene as the tool shows them, each once: an item under its visual parent (the
// item it is placed in), any other object under its owner (an item placed nowhere in the scene
// too). A child is labelled with the property of its parent that holds it (one the parent's
// document or an application's write gave it, or an object the parent keeps for good, such as
// its palette; never one that merely points at it, such as currentItem), else its id when no
// sibling has the same, else "[n]", its position among the children no property holds. So a path
// names the same object whatever the state. Detached objects, and those of `outside`, are left out.
class SceneTree {
public:
    SceneTree(const ZDekEngine &engine, const ZObject *root, const DetachedList *detached = nullptr,
              const SceneTree *outside = nullptr);
    // The children of `object`, in order; none for an object the tree does not hold.
    const std::vector<LabelledChild> &children(const ZObject *object) const;
    bool contains(const ZObject *object) const { return children_.count(object) != 0; }

private:
    std::unordered_map<const ZObject *, std::vector<LabelledChild>> children_;
};
// "contentItem", "indicator.border", "indicator[0]": how paths join labels.
std::string joinPath(const std::string &parent, const std::string &label);

struct Value {
    enum Kind { Undefined, Null, Boolean, Number, String, Color, Object, Fields, Objects, Other };
    // Out of line: a value holds values, and some compilers cannot judge the constructor of the
    // field list while Value is still incomplete.
    Value();
    Kind kind = Undefined;
    bool boolean = false;
    double number = 0;
    std::string text;                                  // String, Color, Other; Object: its class
    std::string path;                                  // Object: its path in the tree
    bool inTree = false;                               // Object: whether the tree holds it
    const ZObject *object = nullptr;                   // Object: which (null for Null)
    std::vector<std::pair<std::string, Value>> fields; // Fields: a value type's fields in order
    std::vector<Value> items;                          // Objects: a list's objects in order
    std::string key;                                   // Number: its enumeration key, if any
};
// `e`: the enumeration a number holds (its key is looked up).
Value valueOf(const ZVariant &variant, const ZMetaEnum *e = nullptr);

struct Property {
    std::string name, type, source;
    Value value;
};
struct Node {
    std::string label, path, type, id;
    std::vector<Property> properties;
    std::vector<Node> children;
};

struct Read {
    std::string kind, name;
    bool failed = false; // the name could not be read (the evaluation failed there)
};
struct TracedBinding {
    std::string property;
    std::vector<std::vector<Read>> evaluations; // each evaluation's reads, in order
};
// Where the object whose bindings read is: in the tree (path, "" for the root), detached
// (path: where it was), gone (destroyed since; type only) or elsewhere (an object of the
// engine the tree does not hold; type only).
struct TracedObject {
    enum Where { InTree, Detached, Destroyed, Elsewhere };
    Where where = Elsewhere;
    std::string path, type;
    std::vector<TracedBinding> bindings;
};
const char *whereName(TracedObject::Where where);

struct DetachedNode {
    std::string was;
    Node node;
};

struct Scene {
    std::string document;
    std::vector<std::string> assignments;
    std::vector<std::string> warnings;
    Node root;
    std::vector<DetachedNode> detached;
    bool traced = false;
    std::vector<TracedObject> trace;
};

// Reads the tree below `root` and the detached objects; `trace` (the engine's lookup trace) is
// grouped by the objects and bindings that made the reads, one list per evaluation.
Scene captureScene(const ZDekEngine &engine, const ZObject *root, const std::vector<ZDekEngine::TraceEntry> *trace,
                   const DetachedList &detached = {});

std::string valueText(const Value &value);
void printText(const Scene &scene, std::FILE *out);
void printJson(const Scene &scene, std::FILE *out);
std::string jsonValue(const Value &value);

} // namespace dekscene
