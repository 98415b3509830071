#include "scenetree.h"

#include "scenetext.h"

#include "ze/zcolor.h"
#include "ze/zurl.h"

#include <cmath>
#include <map>

namespace dekscene {

bool holdsObject(ZMetaType type) { return type.flags() & ZMetaType::PointerToZObject; }

const ZMetaObject *valueTypeFields(ZMetaType type) {
    if (!type.isValid() || holdsObject(type)) return nullptr;
    const ZMetaObject *m = type.metaObject();
    if (!m || m->propertyCount() == 0) return nullptr;
    for (int i = 0; i < m->propertyCount(); ++i)
        if (!m->property(i)->valueGetter || !m->property(i)->valueSetter) return nullptr;
    return m;
}

namespace {
const ZObject *objectIn(const ZVariant &v) {
    return holdsObject(v.metaType()) ? *static_cast<const ZObject *const *>(v.constData()) : nullptr;
}

const char *sourceName(const ZDekEngine &engine, const ZObject *o, int index) {
    ZDekEngine::ValueSource how = engine.valueSource(o, index);
    // A host property computed from others (leftPadding from padding, ...) is derived, not a default.
    if (how == ZDekEngine::Default && o->metaObject()->property(index)->getter && !o->isPropertyWritten(index))
        return "derived";
    return ZDekEngine::valueSourceName(how);
}
} // namespace

std::vector<LabelledChild> labelledChildren(const ZDekEngine &engine, const ZObject *object) {
    const ZMetaObject *m = object->metaObject();
    std::map<const ZObject *, std::string> byProperty;
    for (int i = 0; i < m->propertyCount(); ++i) {
        const ZMetaPropertyDecl *p = m->property(i);
        if (!holdsObject(p->type)) continue;
        const ZObject *held = objectIn(object->readProperty(i));
        if (held && held->parent() == object) byProperty.emplace(held, p->name); // the first property wins
    }
    // An id labels a child only when no sibling has it too (instances of one component share it).
    std::map<std::string, int> idCount;
    for (ZObject *child : object->children())
        if (!byProperty.count(child))
            if (std::string id = engine.objectId(child); !id.empty()) ++idCount[id];
    std::vector<LabelledChild> out;
    int position = 0;
    for (ZObject *child : object->children()) {
        auto it = byProperty.find(child);
        if (it != byProperty.end()) {
            out.push_back({it->second, child});
            continue;
        }
        std::string id = engine.objectId(child);
        const bool unique = !id.empty() && idCount[id] == 1;
        out.push_back({unique ? id : "[" + std::to_string(position) + "]", child});
        ++position;
    }
    return out;
}

std::string joinPath(const std::string &parent, const std::string &label) {
    if (parent.empty()) return label;
    return label.starts_with("[") ? parent + label : parent + "." + label;
}

Value::Value() = default;

Value valueOf(const ZVariant &v) {
    Value out;
    if (!v.isValid()) return out;
    if (const ZVariant *inner = v.get<ZVariant>()) return valueOf(*inner);
    if (const double *d = v.get<double>()) out.kind = Value::Number, out.number = *d;
    else if (const int *i = v.get<int>()) out.kind = Value::Number, out.number = *i;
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
        out.kind = Value::Fields;
        for (int i = 0; i < fields->propertyCount(); ++i)
            out.fields.emplace_back(fields->property(i)->name, valueOf(fields->property(i)->valueGetter(v.constData())));
    } else {
        out.kind = Value::Other;
        out.text = v.toDebugString();
    }
    return out;
}

namespace {
struct Capture {
    const ZDekEngine &engine;
    std::map<const ZObject *, std::string> paths;

    void label(const ZObject *o, const std::string &path) {
        paths.emplace(o, path);
        for (const LabelledChild &c : labelledChildren(engine, o)) label(c.object, joinPath(path, c.label));
    }
    void resolve(Value &v) const {
        if (v.kind == Value::Object) {
            auto it = paths.find(v.object);
            v.inTree = it != paths.end();
            if (v.inTree) v.path = it->second;
        }
        for (auto &f : v.fields) resolve(f.second);
    }
    Node node(const ZObject *o, const std::string &label, const std::string &path) const {
        Node n;
        n.label = label;
        n.path = path;
        n.type = o->metaObject()->className();
        n.id = engine.objectId(o);
        const ZMetaObject *m = o->metaObject();
        for (int i = 0; i < m->propertyCount(); ++i) {
            const ZMetaPropertyDecl *p = m->property(i);
            Property prop{p->name, p->type.name() ? p->type.name() : "?", sourceName(engine, o, i),
                          valueOf(o->readProperty(i))};
            resolve(prop.value);
            n.properties.push_back(std::move(prop));
        }
        for (const LabelledChild &c : labelledChildren(engine, o))
            n.children.push_back(node(c.object, c.label, joinPath(path, c.label)));
        return n;
    }
};
} // namespace

Scene captureScene(const ZDekEngine &engine, const ZObject *root, const std::vector<ZDekEngine::TraceEntry> *trace) {
    Capture capture{engine, {}};
    capture.label(root, "");
    Scene scene;
    scene.root = capture.node(root, "", "");
    if (!trace) return scene;
    scene.traced = true;
    // Grouped by object (in the order of their first read), then by binding; a binding's reads
    // that follow another binding's begin a new evaluation (evaluations do not nest).
    std::map<const ZObject *, size_t> objectIndex;
    const ZDekEngine::TraceEntry *previous = nullptr;
    for (const ZDekEngine::TraceEntry &e : *trace) {
        auto [it, added] = objectIndex.emplace(e.object, scene.trace.size());
        if (added) {
            TracedObject t;
            auto p = capture.paths.find(e.object);
            t.inTree = p != capture.paths.end();
            if (t.inTree) {
                t.path = p->second;
                t.type = e.object->metaObject()->className();
            }
            scene.trace.push_back(std::move(t));
        }
        TracedObject &object = scene.trace[it->second];
        TracedBinding *binding = nullptr;
        for (TracedBinding &b : object.bindings)
            if (b.property == e.property) binding = &b;
        if (!binding) binding = &object.bindings.emplace_back(TracedBinding{e.property, {}});
        bool continues = previous && previous->object == e.object && previous->property == e.property;
        if (!continues || binding->evaluations.empty()) binding->evaluations.emplace_back();
        binding->evaluations.back().push_back({e.kind, e.name});
        previous = &e;
    }
    return scene;
}

// ---- text -------------------------------------------------------------------------------------

std::string valueText(const Value &v) {
    switch (v.kind) {
    case Value::Undefined: return "undefined";
    case Value::Null: return "null";
    case Value::Boolean: return v.boolean ? "true" : "false";
    case Value::Number: return formatNumber(v.number);
    case Value::String: return zJsonQuoted(v.text);
    case Value::Color: return v.text;
    case Value::Object: return v.inTree ? v.text + " (" + (v.path.empty() ? "root" : v.path) + ")" : v.text;
    case Value::Fields: {
        std::string s = "{";
        for (size_t i = 0; i < v.fields.size(); ++i)
            s += (i ? ", " : "") + v.fields[i].first + ": " + valueText(v.fields[i].second);
        return s + "}";
    }
    case Value::Other: return v.text;
    }
    return "undefined";
}

namespace {
std::string header(const Node &n) {
    std::string s = n.label.empty() ? n.type : n.label + ": " + n.type;
    if (!n.id.empty()) s += " (id " + n.id + ")";
    return s;
}

void printNode(const Node &n, int depth, std::FILE *out) {
    std::string pad(size_t(depth) * 2, ' ');
    std::fprintf(out, "%s%s\n", pad.c_str(), header(n).c_str());
    for (const Property &p : n.properties)
        std::fprintf(out, "%s  %-28s %-30s %s\n", pad.c_str(), p.name.c_str(), valueText(p.value).c_str(), p.source.c_str());
    for (const Node &c : n.children) printNode(c, depth + 1, out);
}

std::string readsText(const std::vector<Read> &reads) {
    std::string s;
    for (const Read &r : reads) s += (s.empty() ? "" : ", ") + r.kind + " " + r.name;
    return s;
}
} // namespace

void printText(const Scene &scene, std::FILE *out) {
    printNode(scene.root, 0, out);
    if (!scene.traced) return;
    std::fprintf(out, "trace\n");
    for (const TracedObject &o : scene.trace) {
        std::string name = !o.inTree ? "(outside the tree)" : o.path.empty() ? "(root) " + o.type : o.path + ": " + o.type;
        std::fprintf(out, "  %s\n", name.c_str());
        for (const TracedBinding &b : o.bindings) {
            std::fprintf(out, "    %s\n", b.property.empty() ? "(no binding)" : b.property.c_str());
            for (size_t i = 0; i < b.evaluations.size(); ++i)
                std::fprintf(out, "      %zu: %s\n", i + 1, readsText(b.evaluations[i]).c_str());
        }
    }
}

// ---- JSON -------------------------------------------------------------------------------------

std::string jsonValue(const Value &v) {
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
        if (v.inTree) s += ", \"path\": " + zJsonQuoted(v.path);
        return s + "}";
    }
    case Value::Fields: {
        std::string s = "{";
        for (size_t i = 0; i < v.fields.size(); ++i)
            s += (i ? ", " : "") + zJsonQuoted(v.fields[i].first) + ": " + jsonValue(v.fields[i].second);
        return s + "}";
    }
    }
    return "null";
}

namespace {
void jsonNode(const Node &n, int depth, std::FILE *out) {
    std::string pad(size_t(depth) * 2, ' ');
    std::fprintf(out, "{\"label\": %s, \"path\": %s, \"type\": %s", zJsonQuoted(n.label).c_str(), zJsonQuoted(n.path).c_str(),
                 zJsonQuoted(n.type).c_str());
    if (!n.id.empty()) std::fprintf(out, ", \"id\": %s", zJsonQuoted(n.id).c_str());
    std::fprintf(out, ",\n%s \"properties\": [", pad.c_str());
    for (size_t i = 0; i < n.properties.size(); ++i) {
        const Property &p = n.properties[i];
        std::fprintf(out, "%s\n%s  {\"name\": %s, \"type\": %s, \"value\": %s, \"source\": %s}", i ? "," : "", pad.c_str(),
                     zJsonQuoted(p.name).c_str(), zJsonQuoted(p.type).c_str(), jsonValue(p.value).c_str(), zJsonQuoted(p.source).c_str());
    }
    std::fprintf(out, "],\n%s \"children\": [", pad.c_str());
    for (size_t i = 0; i < n.children.size(); ++i) {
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
    std::fprintf(out, "{\"document\": %s,\n \"set\": %s,\n \"warnings\": %s,\n \"root\": ", zJsonQuoted(scene.document).c_str(),
                 jsonStrings(scene.assignments).c_str(), jsonStrings(scene.warnings).c_str());
    jsonNode(scene.root, 0, out);
    if (scene.traced) {
        std::fprintf(out, ",\n \"trace\": [");
        for (size_t i = 0; i < scene.trace.size(); ++i) {
            const TracedObject &o = scene.trace[i];
            std::fprintf(out, "%s\n  {\"path\": %s, \"type\": %s, \"bindings\": [", i ? "," : "",
                         o.inTree ? zJsonQuoted(o.path).c_str() : "null", o.inTree ? zJsonQuoted(o.type).c_str() : "null");
            for (size_t j = 0; j < o.bindings.size(); ++j) {
                const TracedBinding &b = o.bindings[j];
                std::fprintf(out, "%s\n    {\"property\": %s, \"evaluations\": [", j ? "," : "", zJsonQuoted(b.property).c_str());
                for (size_t k = 0; k < b.evaluations.size(); ++k) {
                    std::fprintf(out, "%s[", k ? ", " : "");
                    for (size_t r = 0; r < b.evaluations[k].size(); ++r)
                        std::fprintf(out, "%s{\"kind\": %s, \"name\": %s}", r ? ", " : "",
                                     zJsonQuoted(b.evaluations[k][r].kind).c_str(), zJsonQuoted(b.evaluations[k][r].name).c_str());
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
