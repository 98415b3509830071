// Object trees: objects of every record of a unit with their declared properties, ids and
// bindings of every kind; component-typed properties and inline components; states.
#include "zdekenginedata_p.h"

#include "ze/dek/unit/unitformat.h"
#include "ze/dek/zdekscenenames.h"
#include "ze/zdeferredupdate.h"
#include "ze/zobjectlist.h"

#include <cmath>
#include <string_view>
#include <unordered_set>

namespace ZDekPrivate {

using namespace dek::unit;

namespace {
// Nested groups deeper than this are a unit whose groups name each other in a circle.
constexpr int kMaxDepth = 48;

ZMetaType componentType() { return ZMetaType(&ZDekComponent::pointerMetaType); }
bool isObjectPointer(ZMetaType t) { return (t.flags() & ZMetaType::PointerToZObject) != 0; }

// One instantiation: the bindings it made, to be evaluated once the tree stands. Kept by id: a
// later binding of the same property (or a constant written over it) removes an earlier one.
struct Builder {
    Builder(EngineData *engine, size_t roomBytes) : d(engine), room(roomBytes) {}
    EngineData *d;
    // Where the instance's bookkeeping is made.
    InstanceRoom room;
    // The bindings it made, and the record of its document that made each (for the room the
    // next instance's reader lists are made with).
    struct BuiltBinding {
        uint32_t slot;
        uint32_t record;
        uint64_t id;
    };
    // A document's bindings usually fit in the room on the stack: the list allocates only for
    // more.
    ZSmallVector<BuiltBinding, 32> bindings;
    std::vector<std::pair<ZObject *, int>> required;
    std::vector<ZObject *> stateOwners;                          // objects given states
    std::map<const ZObject *, std::vector<StateChange>> changes; // PropertyChanges -> its changes
    std::vector<ZPointer<ZObject>> attachedMade; // told "completed" once the tree is built
    std::vector<ZPointer<ZObject>> changeHandlers; // `onNameChanged`: run from when the tree is built
    std::string error;

    // Gives `obj` the id its record declares, if any, in `ctx`.
    void name(const Document &doc, const ObjectRecord &r, ZObject *obj, Context &ctx) {
        if (r.id == 0) return;
        ctx.ids[doc.str(r.id)] = obj;
        d->graph.setObjectId(obj, doc.str(r.id), &room);
    }
    void keepBinding(const Binding *b, uint32_t record) { bindings.push_back({b->slot, record, b->id}); }
    // The readers the last instance's object of `record` came to have: room for them at once.
    void reserveReaders(const Document &doc, uint32_t record, ZObject *target) {
        if (uint32_t n = doc.readersHintOf(record)) d->graph.reserveReaders(target, n, &room);
    }
    bool fail(const std::string &message) {
        if (error.empty()) error = message;
        return false;
    }
    ZMetaType declaredType(Document &doc, uint32_t typeWord);
    const ZMetaObject *dynamicMeta(Document &doc, uint32_t index, const ZMetaObject *base);
    ZObject *object(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *parent,
                    const std::shared_ptr<Context> &ctx);
    bool apply(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *target, ZObject *scope,
               const std::shared_ptr<Context> &ctx);
    bool applyFields(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *target, int property,
                     ZObject *scope, const std::shared_ptr<Context> &ctx);
    // Keeps the bindings of a PropertyChanges object (below the groups of `path`) for its state.
    bool collectChanges(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *changesObject,
                        std::vector<std::string> path, const std::shared_ptr<Context> &ctx);
    // Gives `children` (one for an object property) to the list or object property `property` of
    // `target`, in one write; false when the property holds neither.
    bool attachChildren(ZObject *target, int property, const std::vector<ZObject *> &children);
    bool attachChild(ZObject *target, int property, ZObject *child) { return attachChildren(target, property, {child}); }
    // Gives the component-holding `property` of `target` the object of record `index`: a
    // Component written out is that component (named by its id), any other object is the root of
    // one.
    bool giveComponent(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *target, int property,
                       const std::shared_ptr<Context> &ctx);
    void finish(const std::map<std::string, ZVariant> &contextProperties, const std::map<std::string, ZVariant> *offered);
    // `onName: ...` on an object that has the signal `name`: runs the function when it is emitted.
    bool connectHandler(const std::shared_ptr<Document> &doc, const BindingRecord &b, ZObject *target, ZObject *scope,
                        const std::shared_ptr<Context> &ctx, const std::string &name);
};

// A build as a refusal of deep nesting names it: the type and where the document writes it.
std::string buildName(const Document &doc, const ObjectRecord &r) {
    return doc.str(r.typeName) + " (" + doc.where(r.location) + ")";
}

// "onCompleted" -> "completed"; empty for a name that is not a handler's.
std::string signalOfHandler(const std::string &name) {
    if (name.size() < 3 || name.compare(0, 2, "on") != 0 || name[2] < 'A' || name[2] > 'Z') return {};
    return char(name[2] - 'A' + 'a') + name.substr(3);
}

namespace {
// Runs an `onNameChanged` handler whenever the property `name` of the object that owns it
// changes; it goes with that object.
class ChangeHandler : public ZObject, private ZPropertyObserver {
public:
    ChangeHandler(ZObject *target, int property, std::function<void()> run)
        : ZObject(target), target_(target), property_(property), run_(std::move(run)) {}
    // From now on: the values the tree was built with are no changes.
    void start() {
        if (ZObject *t = target_.data()) t->addPropertyObserver(this, property_);
    }
    ~ChangeHandler() override {
        if (ZObject *t = target_.data()) t->removePropertyObserver(this);
    }

private:
    void propertyChanged(ZObject *, int index) override {
        if (index == property_) run_();
    }
    ZPointer<ZObject> target_;
    int property_;
    std::function<void()> run_;
};
} // namespace

bool Builder::connectHandler(const std::shared_ptr<Document> &doc, const BindingRecord &b, ZObject *target,
                             ZObject *scope, const std::shared_ptr<Context> &ctx, const std::string &name) {
    const std::string signal = signalOfHandler(name);
    const ZMetaMethodDecl *m = signal.empty() ? nullptr : target->metaObject()->findMethod(signal);
    // `onWidthChanged`: the property's change notification, where no signal has the name.
    constexpr std::string_view kChanged = "Changed";
    const int changed = !m && signal.size() > kChanged.size() && signal.ends_with(kChanged)
                            ? target->metaObject()->indexOfProperty(signal.substr(0, signal.size() - kChanged.size()))
                            : -1;
    if ((!m || !m->isSignal) && changed < 0)
        return fail(doc->where(b.location) + ": no signal \"" + signal + "\" for " + name);
    ZPointer<ZObject> engine(d->q), scopeObject(scope);
    auto run = [engine, scopeObject, doc, ctx, name, function = b.value, location = b.location] {
        if (!engine || !scopeObject) return;
        static_cast<ZDekEngine *>(engine.data())
            ->engineData()
            ->evaluator.runHandler(doc, function, location, ctx, scopeObject.data(), name);
    };
    if (changed >= 0) changeHandlers.emplace_back(new ChangeHandler(target, changed, std::move(run)));
    else target->connectSignal(signal, std::move(run));
    return true;
}

ZMetaType Builder::declaredType(Document &doc, uint32_t typeWord) {
    if (typeWord & kTypeCommon) {
        switch (CommonType(typeWord & kTypeValueMask)) {
        case CommonType::Int: return ZMetaType::fromType<int>();
        case CommonType::Bool: return ZMetaType::fromType<bool>();
        case CommonType::Real: return ZMetaType::fromType<double>();
        case CommonType::String: return ZMetaType::fromType<ZString>();
        default: return ZMetaType::fromType<ZVariant>();
        }
    }
    std::string name = doc.str(typeWord & kTypeValueMask);
    static const std::pair<const char *, const char *> builtin[] = {
        {"color", "ZColor"}, {"url", "ZUrl"}, {"real", "double"}, {"double", "double"}, {"int", "int"},
        {"bool", "bool"}, {"string", "ZString"}, {"var", "ZVariant"}, {"Component", "ZDekComponent*"}};
    for (auto &[n, host] : builtin)
        if (name == n) {
            ZMetaType t = ZMetaType::fromName(host);
            if (t.isValid()) return t;
        }
    // An inline component of the document holds objects of the element its root is built from
    // (its root may be another inline component's).
    const ZDekUnitView &v = *doc.view;
    for (int depth = 0; depth < 16; ++depth) {
        bool inlineComponent = false;
        for (uint32_t o = 0; o < v.objectCount() && !inlineComponent; ++o)
            for (uint32_t k = 0; k < v.object(o).inlineComponentCount && !inlineComponent; ++k) {
                InlineComponentRecord ic = v.inlineComponent(o, k);
                if (doc.str(ic.name) == name && ic.objectIndex < v.objectCount()) {
                    name = doc.str(v.object(ic.objectIndex).typeName);
                    inlineComponent = true;
                }
            }
        if (!inlineComponent) break;
    }
    if (const ZDekElementType *e = d->documents.findElement(doc, name); e && e->metaObject) {
        ZMetaType t = ZMetaType::fromName(std::string(e->metaObject->className()) + (e->isValueType ? "" : "*"));
        if (t.isValid()) return t;
    }
    return ZMetaType::fromType<ZVariant>();
}

const ZMetaObject *Builder::dynamicMeta(Document &doc, uint32_t index, const ZMetaObject *base) {
    auto key = std::make_pair(index, base);
    auto it = doc.dynamicMetas.find(key);
    if (it != doc.dynamicMetas.end()) return it->second.meta.get();
    Document::DynamicMeta dm;
    const ZDekUnitView &v = *doc.view;
    ObjectRecord r = v.object(index);
    auto keep = [&](std::string s) {
        dm.names.push_back(std::make_unique<std::string>(std::move(s)));
        return dm.names.back()->c_str();
    };
    ZMetaObject::Data data;
    std::string docName = doc.url.substr(doc.url.rfind('/') + 1);
    data.className = keep(std::string(base->className()) + "_" + docName + "_" + std::to_string(index));
    data.superClass = base;
    std::unordered_set<std::string_view> declared; // names kept in dm.names
    for (uint32_t p = 0; p < r.propertyCount; ++p) {
        PropertyRecord pr = v.property(index, p);
        // One property per name: a document declares only names its type does not have.
        std::string name = doc.str(pr.name);
        if (base->indexOfProperty(name) >= 0 || declared.count(name)) {
            fail(doc.where(pr.location) + ": property \"" + name + "\" is already declared by " +
                 (base->indexOfProperty(name) >= 0 ? base->className() : "this object"));
            return nullptr;
        }
        ZMetaPropertyDecl decl;
        decl.name = keep(std::move(name));
        declared.insert(decl.name);
        decl.type = (pr.typeWord & kTypeList) ? ZMetaType::fromType<ZVariant>() : declaredType(doc, pr.typeWord);
        decl.flags = (pr.typeWord & kTypeReadOnly) ? ZMetaPropertyDecl::ReadOnly : ZMetaPropertyDecl::Default;
        if (pr.typeWord & kTypeRequired) decl.flags |= ZMetaPropertyDecl::Required;
        decl.defaultValue = ZVariant(decl.type);
        if (decl.type == ZMetaType::fromType<ZVariant>()) decl.defaultValue = ZVariant::fromValue(ZVariant());
        data.properties.push_back(std::move(decl));
    }
    dm.meta = std::make_unique<ZMetaObject>(std::move(data));
    const ZMetaObject *meta = dm.meta.get();
    doc.dynamicMetas.emplace(key, std::move(dm));
    return meta;
}

} // namespace

bool constantValue(const Document &doc, const BindingRecord &b, ZMetaType type, ZVariant *out) {
    Value v;
    switch (bindingKind(b)) {
    case BindingKind::Boolean: v = Value::boolean(b.value != 0); break;
    case BindingKind::Number: {
        uint64_t c = doc.view->constant(b.value);
        v = isIntegerConstant(c) ? Value::integer(constantInteger(c)) : Value::number(decodeConstant(c));
        // A whole number stored as a double still sets an integer property exactly.
        if (v.kind() == Value::Number && type == ZMetaType::fromType<int>())
            if (const double d = v.numberValue(); std::isfinite(d) && d == std::trunc(d))
                v = Value::integer(int32_t(d >= 2147483648.0 || d < -2147483648.0 ? 0 : d));
        break;
    }
    case BindingKind::String:
    case BindingKind::Translation:
    case BindingKind::TranslationById: return textToVariant(ZString(doc.view->string(b.stringIndex)), type, out);
    case BindingKind::Null: v = Value::null(); break;
    default: return false;
    }
    return valueToVariant(v, type, out);
}

namespace {

ZObject *Builder::object(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *parent,
                         const std::shared_ptr<Context> &ctx) {
    const ZDekUnitView &v = *doc->view;
    if (index >= v.objectCount()) {
        fail(doc->url + ": object " + std::to_string(index) + " does not exist");
        return nullptr;
    }
    ObjectRecord r = v.object(index);
    EngineData::NestingLevel level(d, {});
    if (level.refused()) {
        fail(d->nestingRefusal());
        return nullptr;
    }
    std::string why;
    const TypeRef *type = d->documents.resolveType(doc, r.typeName, &why);
    if (!type) {
        fail(doc->where(r.location) + ": " + why);
        return nullptr;
    }
    ZObject *obj = nullptr;
    switch (type->kind) {
    case TypeRef::Element:
        if (!type->element->create) {
            fail(doc->where(r.location) + ": type " + doc->str(r.typeName) + " cannot be created");
            return nullptr;
        }
        obj = type->element->create(parent);
        break;
    case TypeRef::SubDocument: {
        auto sub = std::make_shared<Context>();
        sub->document = type->document;
        EngineData::NestingLevel build(d, buildName(*doc, r));
        obj = build.refused() ? nullptr : object(type->document, 0, parent, sub);
        d->graph.forgetObjectId(obj);
        break;
    }
    case TypeRef::InlineComponent: {
        auto inner = std::make_shared<Context>();
        inner->document = doc;
        EngineData::NestingLevel build(d, buildName(*doc, r));
        obj = build.refused() ? nullptr : object(doc, type->object, parent, inner);
        d->graph.forgetObjectId(obj);
        break;
    }
    case TypeRef::ComponentElement: {
        // Component { Item {} }: its one child is what the component makes.
        uint32_t child = UINT32_MAX;
        for (uint32_t k = 0; k < r.bindingCount; ++k) {
            BindingRecord b = v.binding(index, k);
            if (bindingKind(b) == BindingKind::Object && b.name == 0) child = b.value;
        }
        if (child == UINT32_MAX) {
            fail(doc->where(r.location) + ": a Component needs one object");
            return nullptr;
        }
        obj = ZDekPrivateComponentAccess::make(d->q, parent, doc, child, ctx);
        if (!ctx->root) ctx->root = obj;
        // Its id names the component itself (a repeater's `delegate: itsId`).
        name(*doc, r, obj, *ctx);
        return obj;
    }
    case TypeRef::None: break;
    }
    if (!obj) {
        fail(doc->where(r.location) + ": could not create " + doc->str(r.typeName));
        return nullptr;
    }
    if (!ctx->root) ctx->root = obj;
    d->graph.watch(obj, &room);
    if (r.propertyCount > 0) {
        const ZMetaObject *declared = dynamicMeta(*doc, index, obj->metaObject());
        if (!declared) return obj; // the error is recorded; the tree is dropped
        obj->objectData()->dynamicMetaObject = declared;
        const ZMetaObject *m = obj->metaObject();
        for (int p = m->propertyOffset(); p < m->propertyCount(); ++p)
            if (m->property(p)->flags & ZMetaPropertyDecl::Required) required.push_back({obj, p});
    }
    name(*doc, r, obj, *ctx);
    if (!apply(doc, index, obj, obj, ctx)) return obj; // the error is recorded; the tree is dropped
    return obj;
}

bool Builder::applyFields(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *target, int property,
                          ZObject *scope, const std::shared_ptr<Context> &ctx) {
    const ZDekUnitView &v = *doc->view;
    const ZMetaPropertyDecl *decl = target->metaObject()->property(property);
    const ZMetaObject *vm = decl->type.metaObject();
    ObjectRecord r = v.object(index);
    reserveReaders(*doc, index, target);
    for (uint32_t k = 0; k < r.bindingCount; ++k) {
        BindingRecord b = v.binding(index, k);
        const std::string &field = doc->str(b.name);
        int fi = vm ? doc->propertyIndex(index, k, vm, field) : -1;
        const ZMetaPropertyDecl *fd = fi >= 0 ? vm->property(fi) : nullptr;
        if (!fd || !fd->valueSetter)
            return fail(doc->where(b.location) + ": " + decl->name + " has no field \"" + field + "\"");
        if (bindingKind(b) == BindingKind::Script) {
            keepBinding(d->graph.addBinding(target, property, b.name, b.value, b.location, ctx, scope, &room), index);
            continue;
        }
        ZVariant value;
        if (!constantValue(*doc, b, fd->type, &value))
            return fail(doc->where(b.valueLocation) + ": cannot assign to " + decl->name + "." + field);
        d->graph.removeBinding(target, property, field);
        d->graph.engineWrite(target, property, field, value);
        d->graph.setSource(target, property, ZDekEngine::Constant, &room);
    }
    return true;
}

bool Builder::collectChanges(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *changesObject,
                             std::vector<std::string> path, const std::shared_ptr<Context> &ctx) {
    const ZDekUnitView &v = *doc->view;
    // A unit whose groups name each other in a circle, or an object it does not have, is refused.
    if (index >= v.objectCount() || path.size() > size_t(kMaxDepth))
        return fail(doc->url + ": PropertyChanges: a group that does not end");
    ObjectRecord r = v.object(index);
    for (uint32_t k = 0; k < r.bindingCount; ++k) {
        BindingRecord b = v.binding(index, k);
        const BindingKind kind = bindingKind(b);
        if (kind == BindingKind::GroupProperty) {
            std::vector<std::string> deeper = path;
            deeper.push_back(doc->str(b.name));
            if (!collectChanges(doc, b.value, changesObject, std::move(deeper), ctx)) return false;
        } else if (kind == BindingKind::Object || kind == BindingKind::AttachedProperty) {
            return fail(doc->where(b.location) + ": PropertyChanges: an object cannot be a change");
        } else {
            changes[changesObject].push_back({doc, b, ctx, path});
        }
    }
    return true;
}

bool Builder::giveComponent(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *target, int property,
                            const std::shared_ptr<Context> &ctx) {
    std::string why;
    const TypeRef *type =
        index < doc->view->objectCount() ? d->documents.resolveType(doc, doc->view->object(index).typeName, &why) : nullptr;
    ZObject *c = type && type->kind == TypeRef::ComponentElement
                     ? object(doc, index, target, ctx)
                     : ZDekPrivateComponentAccess::make(d->q, target, doc, index, ctx);
    if (!c) return false;
    d->graph.removeBinding(target, property);
    d->graph.engineWrite(target, property, {}, ZVariant(target->metaObject()->property(property)->type, &c));
    d->graph.setSource(target, property, ZDekEngine::Constant, &room);
    return true;
}

bool Builder::attachChildren(ZObject *target, int property, const std::vector<ZObject *> &children) {
    const ZMetaPropertyDecl *decl = target->metaObject()->property(property);
    if (!decl || children.empty()) return false;
    ZVariant value;
    if (decl->type == ZMetaType::fromType<ZObjectList>()) {
        ZObjectList list = target->readProperty(property).value<ZObjectList>();
        for (ZObject *child : children) list.append(child);
        value = ZVariant::fromValue(list);
    } else if (children.size() != 1 || !isObjectPointer(decl->type) ||
               !valueToVariant(Value::object(children.front()), decl->type, &value)) {
        return false;
    }
    d->graph.engineWrite(target, property, {}, value);
    d->graph.setSource(target, property, ZDekEngine::Constant, &room);
    return true;
}

bool Builder::apply(const std::shared_ptr<Document> &doc, uint32_t index, ZObject *target, ZObject *scope,
                    const std::shared_ptr<Context> &ctx) {
    const ZDekUnitView &v = *doc->view;
    ObjectRecord r = v.object(index);
    const ZMetaObject *meta = target->metaObject();
    const char *bindsOthers = meta->classInfoValue(ZDekSceneNames::bindsOtherObjects);
    const bool isChanges = bindsOthers && std::string_view(bindsOthers) == "true";
    reserveReaders(*doc, index, target);
    // Room for the object's bindings at once (a few entries too many where some are constants).
    if (r.bindingCount > 0) d->graph.reserveBindings(target, r.bindingCount, &room);
    std::vector<ZObject *> defaultChildren;
    for (uint32_t k = 0; k < r.bindingCount; ++k) {
        BindingRecord b = v.binding(index, k);
        BindingKind kind = bindingKind(b);
        uint16_t flags = bindingFlags(b);
        const std::string &name = doc->str(b.name);
        if (kind == BindingKind::AttachedProperty) {
            const ZDekElementType *t = d->documents.findAttachedType(*doc, NoImportNamespace, name);
            if (!t || !t->attachedCreate) return fail(doc->where(b.location) + ": " + name + " has no attached properties");
            ZObject *a = d->graph.attachedObject(target, t, &room);
            if (!a || !apply(doc, b.value, a, scope, ctx)) return fail(doc->where(b.location) + ": attached " + name);
            attachedMade.emplace_back(a);
            continue;
        }
        if (kind == BindingKind::Object && b.name == 0) {
            // A default-property child: owned by the target, which makes it a child item, and the
            // value of the target's default property when that holds objects (a Behavior's
            // animation, a Transition's animations, a State's changes). A default property that
            // holds a component (a Repeater's delegate) makes the child that component.
            const char *defaultName = meta->classInfoValue("DefaultProperty");
            const int defaultIndex = defaultName ? meta->indexOfProperty(defaultName) : -1;
            const ZMetaPropertyDecl *defaultDecl = defaultIndex >= 0 ? meta->property(defaultIndex) : nullptr;
            if (defaultDecl && defaultDecl->type == componentType()) {
                if (!giveComponent(doc, b.value, target, defaultIndex, ctx)) return false;
                continue;
            }
            ZObject *child = object(doc, b.value, target, ctx);
            if (!child) return false;
            // The children of a list join it in one write once the object's bindings are applied:
            // a container of N children then takes them up in N steps, not N writes of a growing list.
            if (defaultDecl && defaultDecl->type == ZMetaType::fromType<ZObjectList>()) defaultChildren.push_back(child);
            else if (defaultDecl) attachChild(target, defaultIndex, child);
            continue;
        }
        int property = doc->propertyIndex(index, k, meta, name);
        if (property < 0 && kind == BindingKind::Script && !signalOfHandler(name).empty()) {
            if (!connectHandler(doc, b, target, scope, ctx, name)) return false;
            continue;
        }
        if (property < 0) {
            if (isChanges && kind == BindingKind::GroupProperty) {
                if (!collectChanges(doc, b.value, target, {name}, ctx)) return false;
                continue;
            }
            if (isChanges && kind != BindingKind::Object) {
                changes[target].push_back({doc, b, ctx, {}});
                continue;
            }
            return fail(doc->where(b.location) + ": Cannot assign to non-existent property \"" + name + "\"");
        }
        const ZMetaPropertyDecl *decl = meta->property(property);
        if (kind == BindingKind::GroupProperty) {
            if (isObjectPointer(decl->type)) {
                ZObject *group = nullptr;
                d->evaluator.readTrackedInto(target, property, &group);
                if (!group) return fail(doc->where(b.location) + ": group property " + name + " is null");
                if (!apply(doc, b.value, group, scope, ctx)) return false;
            } else if (!applyFields(doc, b.value, target, property, scope, ctx)) {
                return false;
            }
            continue;
        }
        if (kind == BindingKind::Script) {
            keepBinding(d->graph.addBinding(target, property, kNoField, b.value, b.location, ctx, scope, &room), index);
            continue;
        }
        if (kind == BindingKind::Object) {
            if (flags & kBindingOnAssignment) {
                // `Behavior on x`, `NumberAnimation on x`: they take effect at once, so the
                // property simply has its end value; the animation object is kept as a child.
                ZObject *anim = object(doc, b.value, target, ctx);
                if (!anim) return false;
                int pi = anim->metaObject()->indexOfProperty("property");
                if (pi >= 0) d->graph.engineWrite(anim, pi, {}, ZVariant::fromValue(ZString::fromUtf8(name)));
                continue;
            }
            if (decl->type == componentType()) {
                if (!giveComponent(doc, b.value, target, property, ctx)) return false;
                continue;
            }
            ZObject *child = object(doc, b.value, target, ctx);
            if (!child) return false;
            if (decl->type == ZMetaType::fromType<ZObjectList>()) {
                // One object or the items of a list: each joins the list (and is owned by the target).
                attachChild(target, property, child);
                if (name == ZDekSceneNames::states &&
                    std::find(stateOwners.begin(), stateOwners.end(), target) == stateOwners.end())
                    stateOwners.push_back(target);
                continue;
            }
            if (flags & kBindingListItem) continue; // list items are owned by the target; the list is the children
            Value cv = Value::object(child);
            ZVariant value;
            if (!valueToVariant(cv, decl->type, &value))
                return fail(doc->where(b.valueLocation) + ": cannot assign " + child->metaObject()->className() +
                            " to " + name + " (" + describeType(decl->type) + ")");
            d->graph.removeBinding(target, property);
            d->graph.engineWrite(target, property, {}, value);
            d->graph.setSource(target, property, ZDekEngine::Constant, &room);
            continue;
        }
        ZVariant value;
        if (!constantValue(*doc, b, decl->type, &value))
            return fail(doc->where(b.valueLocation) + ": cannot assign this value to " + name + " (" +
                        describeType(decl->type) + ")");
        d->graph.removeBinding(target, property);
        d->graph.engineWrite(target, property, {}, value);
        d->graph.setSource(target, property, ZDekEngine::Constant, &room);
    }
    if (!defaultChildren.empty())
        attachChildren(target, meta->indexOfProperty(meta->classInfoValue("DefaultProperty")), defaultChildren);
    return true;
}

void Builder::finish(const std::map<std::string, ZVariant> &contextProperties,
                     const std::map<std::string, ZVariant> *offered) {
    // A required property named like one of the instance's context properties (a delegate's
    // `index`), or else like one of the values offered to required properties (a model entry's
    // roles), is given that value.
    for (auto &[obj, p] : required) {
        const ZMetaPropertyDecl *decl = obj->metaObject()->property(p);
        if (obj->isPropertyWritten(p)) continue;
        auto given = contextProperties.find(decl->name);
        const ZVariant *found = given != contextProperties.end() ? &given->second : nullptr;
        if (!found && offered)
            if (auto role = offered->find(decl->name); role != offered->end()) found = &role->second;
        if (!found) continue;
        // A `var` property holds the value itself, as a binding's variant result would, not a
        // variant of it: a native read then meets the string or number, not a wrapper.
        ZVariant value;
        if (decl->type == ZMetaType::fromType<ZVariant>()) {
            const ZVariant *inner = found;
            while (const ZVariant *deeper = inner->get<ZVariant>()) inner = deeper;
            d->graph.engineWrite(obj, p, {}, *inner);
        } else if (valueToVariant(Value::variant(*found), decl->type, &value)) {
            d->graph.engineWrite(obj, p, {}, value);
        }
    }
    // By id: a later binding of the same property replaces (and frees) an earlier one. The tree's
    // bindings wait together, so that one that reads a property whose binding has not run yet
    // runs that binding first instead of running again after it.
    for (const BuiltBinding &m : bindings)
        if (Binding *b = d->graph.liveBinding(m.slot, m.id)) d->graph.schedule(b);
    d->graph.flush(&room);
    for (const BuiltBinding &m : bindings)
        if (Binding *b = d->graph.liveBinding(m.slot, m.id))
            b->document()->noteReaders(m.record, d->graph.readerCount(b->target));
    for (auto &[obj, p] : required)
        if (!obj->isPropertyWritten(p) && !d->graph.hasBinding(obj, p))
            fail("Required property " + std::string(obj->metaObject()->property(p)->name) + " was not initialized");
    // States follow their item from now on; the one chosen now is applied at once.
    for (ZObject *owner : stateOwners) {
        std::map<const ZObject *, std::vector<StateChange>> own;
        for (ZObject *state : owner->property(ZDekSceneNames::states).value<ZObjectList>().objects())
            for (ZObject *pc : state->property("changes").value<ZObjectList>().objects())
                if (auto found = changes.find(pc); found != changes.end()) own[pc] = std::move(found->second);
        d->followStates(owner, std::move(own), &room);
    }
}
} // namespace

EngineData::NestingLevel::NestingLevel(EngineData *d, std::string build) : d_(d) {
    Nesting &n = d->nesting_;
    if (!n.refusal.empty()) {
        refused_ = true;
        return;
    }
    if (n.depth >= kMaxNestingDepth) {
        // The chain: each build once in the order they began, up to the first that comes again.
        std::string chain;
        for (auto b = n.builds.begin(); b != n.builds.end(); ++b) {
            chain += (chain.empty() ? "" : " -> ") + b->first;
            if (b->second > 1) chain += " (nested " + std::to_string(b->second) + " times)";
            if (std::any_of(n.builds.begin(), b, [&](const auto &earlier) { return earlier.first == b->first; })) {
                chain += " -> ...";
                break;
            }
        }
        n.refusal = "documents nest too deeply (a document that contains itself?): " + chain;
        refused_ = true;
        return;
    }
    ++n.depth;
    if (build.empty()) return;
    // A build of what the level above builds (a delegate that is an inline component, or one
    // that makes itself) is counted in that step of the chain.
    repeated_ = !n.builds.empty() && n.builds.back().first == build;
    named_ = !repeated_;
    if (repeated_) ++n.builds.back().second;
    else n.builds.emplace_back(std::move(build), 1);
}

EngineData::NestingLevel::~NestingLevel() {
    if (refused_) return;
    Nesting &n = d_->nesting_;
    if (named_) n.builds.pop_back();
    if (repeated_) --n.builds.back().second;
    if (--n.depth == 0) n.refusal.clear(); // the outermost level is over
}

ZObject *EngineData::instantiate(const std::shared_ptr<Document> &doc, uint32_t object, ZObject *parent,
                                 const std::shared_ptr<Context> &outer,
                                 const std::map<std::string, ZVariant> &contextProperties, std::string *error,
                                 const std::map<std::string, ZVariant> *offered) {
    const ZDekUnitView &unit = *doc->view;
    NestingLevel level(this, object < unit.objectCount() ? buildName(*doc, unit.object(object)) : doc->url);
    // Its bindings and records are made in one block, sized from what the last instance made.
    Builder b(this, doc->instanceBytesHint);
    if (level.refused()) b.fail(nesting_.refusal);
    b.bindings.reserve(doc->bindingsHint);
    auto ctx = std::make_shared<Context>();
    ctx->document = doc;
    ctx->parent = outer;
    ctx->contextProperties = contextProperties;
    ZObject *root = nullptr;
    // Built inside another build or its updates (a delegate's instance made by a view of that
    // build): see below.
    const bool nested = ZDeferredUpdate::inBatch() || ZDeferredUpdate::isUpdating();
    const size_t queuedBefore = ZDeferredUpdate::queueMark();
    {
        // Items are laid out once the tree stands, not after each of its writes.
        ZDeferredUpdate::Batch batch;
        root = b.error.empty() ? b.object(doc, object, parent, ctx) : nullptr;
        if (root && b.error.empty()) {
            // A required property the creator gives a value (a view's index, modelData) is the
            // instance's own property from then on, not a context name beside it: natively and
            // interpreted a binding reads the one property.
            for (auto &[obj, p] : b.required) ctx->contextProperties.erase(obj->metaObject()->property(p)->name);
            b.finish(contextProperties, offered);
            doc->bindingsHint = uint32_t(b.bindings.size());
            doc->instanceBytesHint = b.room.used();
        }
        // A nested tree brings itself up to date before the build around it goes on, rather
        // than when the outermost batch ends: a view in a delegate's instance makes its rows now,
        // so that views nested through their delegates nest as builds, under the nesting limit,
        // instead of a queue that grows by a level of rows at a time without end.
        if (nested && root && b.error.empty())
            ZDeferredUpdate::updateQueuedSince(queuedBefore, [root](ZDeferredUpdate::Client *client) {
                for (const ZObject *o = client->updatedObject(); o; o = o->parent())
                    if (o == root) return true;
                return false;
            });
    }
    // Refused below (a delegate of a delegate of ... this one): this build fails with it too.
    if (!nesting_.refusal.empty()) b.fail(nesting_.refusal);
    // Change handlers hear the changes after the tree stands and its items are laid out, then
    // objects with attached `Component` handlers that their tree is complete.
    if (root && b.error.empty())
        for (ZPointer<ZObject> &h : b.changeHandlers)
            if (ZObject *o = h.data()) static_cast<ChangeHandler *>(o)->start();
    if (root && b.error.empty())
        for (ZPointer<ZObject> &a : b.attachedMade)
            if (ZObject *o = a.data(); o && o->metaObject()->findMethod("completed")) o->emitSignal("completed");
    if (!b.error.empty()) {
        delete root;
        if (error) *error = b.error;
        js->throwError(ZString::fromUtf8(b.error));
        return nullptr;
    }
    return root;
}

} // namespace ZDekPrivate

// ---- ZDekComponent ----
const ZMetaTypeInterface ZDekComponent::pointerMetaType = ZE_OBJECT_POINTER_METATYPE(ZDekComponent, "ZDekComponent*");
const ZMetaObject ZDekComponent::staticMetaObject({.className = "ZDekComponent", .superClass = &ZObject::staticMetaObject});
ZE_OBJECT_IMPL(ZDekComponent, ZObject)

namespace {
const bool componentTypeRegistered = [] {
    ZMetaType::registerType(&ZDekComponent::pointerMetaType);
    return true;
}();
} // namespace

ZDekComponent::ZDekComponent(ZDekEngine *engine, ZObject *parent) : ZObject(parent), engine_(engine) {}
ZDekComponent::~ZDekComponent() = default;

ZObject *ZDekComponent::create(ZObject *parent, const std::map<std::string, ZVariant> &contextProperties,
                              const std::map<std::string, ZVariant> &offered) {
    auto doc = ZDekPrivateComponentAccess::document(this);
    if (!doc || !engine_) return nullptr;
    std::string error;
    return engine_->engineData()->instantiate(doc, object_, parent, ZDekPrivateComponentAccess::outer(this),
                                              contextProperties, &error, &offered);
}
