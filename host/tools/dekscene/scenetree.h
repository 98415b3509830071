// The scene as the tool reports it: the object tree of an instantiated document, each object
// labelled with how it is reached, every property with its type, value and how it was computed,
// and the lookup trace grouped by object and binding. Printed as text or as JSON from one model.
#pragma once

#include "ze/dek/zdekengine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace dekscene {

// Whether a property of `type` holds an object (rather than a value).
bool holdsObject(ZMetaType type);
// The field meta-object of a value type (fonts, icons: one property per field, each read and
// written through valueGetter/valueSetter); null for other types.
const ZMetaObject *valueTypeFields(ZMetaType type);

// A child of an object and the label that reaches it: the property of the parent that holds
// it, else its document id, else "[n]", its position among the children no property holds.
struct LabelledChild {
    std::string label;
    ZObject *object = nullptr;
};
std::vector<LabelledChild> labelledChildren(const ZDekEngine &engine, const ZObject *object);
// "contentItem", "indicator.border", "indicator[0]": how paths join labels.
std::string joinPath(const std::string &parent, const std::string &label);

struct Value {
    enum Kind { Undefined, Null, Boolean, Number, String, Color, Object, Fields, Other };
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
};
Value valueOf(const ZVariant &variant);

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
};
struct TracedBinding {
    std::string property;
    std::vector<std::vector<Read>> evaluations; // each evaluation's reads, in order
};
struct TracedObject {
    std::string path, type; // path empty for the root; type empty when outside the tree
    bool inTree = false;
    std::vector<TracedBinding> bindings;
};

struct Scene {
    std::string document;
    std::vector<std::string> assignments;
    std::vector<std::string> warnings;
    Node root;
    bool traced = false;
    std::vector<TracedObject> trace;
};

// Reads the tree below `root`; `trace` (the engine's lookup trace) is grouped by the objects and
// bindings that made the reads.
Scene captureScene(const ZDekEngine &engine, const ZObject *root, const std::vector<ZDekEngine::TraceEntry> *trace);

std::string valueText(const Value &value);
void printText(const Scene &scene, std::FILE *out);
void printJson(const Scene &scene, std::FILE *out);
std::string jsonValue(const Value &value);

} // namespace dekscene
