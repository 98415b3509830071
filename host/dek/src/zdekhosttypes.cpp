// The host's meta-objects as the compiler's type database: the engine's side of the compiler's
// view of host types. Nothing here is a list of host types: every fact comes from the element
// registry and the ZMetaObject of each class.
#include "ze/dek/zdekhosttypes.h"

#include "ze/dek/zdekscenenames.h"

#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdekregistration.h"
#include "ze/dek/zdektypes.h"
#include "ze/zmetaobject.h"

#include <mutex>

namespace {

using namespace ze::dek::compiler;

class HostTypeDatabase : public TypeDatabase {
public:
    bool moduleKnown(const std::string &uri) const override {
        std::lock_guard lock(mutex_);
        auto known = modules_.find(uri);
        if (known != modules_.end()) return known->second;
        // A module with a definition file publishes type information only when the file names
        // one; its types are then known once its plugin (loaded by the import) registers them.
        // Modules without a definition file are the host's own, known by their registrations.
        std::string error;
        const ZDekModule *module = zImportModule(uri, &error);
        bool ok = !dekElementTypes(uri).empty() && (!module || !module->definition.typeInfo.empty());
        modules_[uri] = ok;
        return ok;
    }

    std::optional<TypeElement> element(const std::string &uri, const std::string &name) const override {
        if (!moduleKnown(uri)) return std::nullopt;
        const ZDekElementType *t = dekFindElementType(uri, name);
        if (!t) return std::nullopt;
        std::lock_guard lock(mutex_);
        TypeElement e;
        if (t->metaObject) e.className = describe(t->metaObject);
        if (t->attachedMetaObject) e.attachedClassName = describe(t->attachedMetaObject);
        e.valueType = t->isValueType;
        return e;
    }

    bool moduleVersionKnown(const std::string &uri, int major, int minor) const override {
        std::vector<std::pair<int, int>> listed;
        for (ZTypeRevision v : ZDekPrivate::registeredModuleVersions(uri))
            listed.push_back({v.majorVersion(), v.minorVersion()});
        // A module that registers no versions of its own offers the major versions its types
        // were added in, with any minor.
        if (listed.empty())
            for (const ZDekElementType *t : dekElementTypes(uri)) listed.push_back({t->addedIn.majorVersion(), 255});
        return versionListed(listed, major, minor);
    }

    const TypeClass *findClass(const std::string &className) const override {
        std::lock_guard lock(mutex_);
        auto c = classes_.find(className);
        return c == classes_.end() ? nullptr : &c->second;
    }

private:
    // Records `meta` and its bases; answers its name. Called with the mutex held.
    std::string describe(const ZMetaObject *meta) const {
        std::string name = meta->className() ? meta->className() : "";
        if (name.empty() || classes_.count(name)) return name;
        TypeClass &c = classes_[name];
        c.name = name;
        if (const char *other = meta->classInfoValue(ZDekSceneNames::bindsOtherObjects))
            c.bindsOtherObjects = std::string_view(other) == "true";
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const ZMetaPropertyDecl *p = meta->property(i);
            if (!p || !p->name) continue;
            TypeProperty tp;
            tp.name = p->name;
            tp.typeName = p->type.name() ? p->type.name() : "";
            tp.readOnly = (p->flags & ZMetaPropertyDecl::Writable) == 0;
            tp.overridable = (p->flags & ZMetaPropertyDecl::Overridable) != 0;
            tp.enumeration = (p->type.flags() & ZMetaType::IsEnumeration) && p->type.sizeOf() == 4;
            if (const ZMetaObject *pm = p->type.metaObject()) tp.objectClass = describe(pm);
            c.properties.push_back(std::move(tp));
        }
        for (int i = 0; i < meta->enumCount(); ++i) {
            const ZMetaEnum &e = meta->ownEnum(i);
            TypeEnum te{e.name ? e.name : "", {}};
            for (const ZMetaEnumKey &k : e.keys) te.keys.push_back(k.name ? k.name : "");
            c.enums.push_back(std::move(te));
        }
        for (int i = 0; i < meta->ownMethodCount(); ++i)
            if (const ZMetaMethodDecl &m = meta->ownMethod(i); m.isSignal && m.name) c.signals.push_back(m.name);
        if (const ZMetaObject *base = meta->superClass()) {
            c.base = describe(base);
        }
        return name;
    }

    mutable std::mutex mutex_;
    mutable std::map<std::string, bool> modules_;
    mutable std::map<std::string, TypeClass> classes_; // std::map: references stay valid
};

} // namespace

const ze::dek::compiler::TypeDatabase &zDekHostTypes() {
    static const HostTypeDatabase *db = new HostTypeDatabase; // never destroyed: used at exit too
    return *db;
}
