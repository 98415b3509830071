/*
 * Keeps a process-wide, mutex-guarded list of element types, in which a uri and element name
 * together occur once. Lookups scan it in registration order and return pointers into it, not
 * copies.
 */
#include "ze/dek/zdektypes.h"

#include <deque>
#include <mutex>

namespace {
struct TypeRegistry {
    std::mutex mutex;
    std::deque<ZDekElementType> types; // deque: pointers handed out stay valid
};
TypeRegistry &types() {
    static TypeRegistry *r = new TypeRegistry;
    return *r;
}
} // namespace

void dekRegisterElementType(ZDekElementType type) {
    auto &r = types();
    std::lock_guard lock(r.mutex);
    for (auto &existing : r.types)
        if (existing.uri == type.uri && existing.elementName == type.elementName) {
            // Overwrites in place, so the entry keeps its address and position, and pointers
            // handed out earlier now show the new type.
            existing = std::move(type);
            return;
        }
    r.types.push_back(std::move(type));
}

void dekRegisterHostClasses(const char *uri, std::span<const ZHostClass> classes) {
    for (const ZHostClass &c : classes) {
        // Done for classes without an element name too: these get a known pointer type but no
        // entry in the list.
        ZMetaType::registerType(c.pointerType);
        if (c.elementName)
            dekRegisterElementType({.uri = uri, .elementName = c.elementName, .metaObject = c.metaObject, .create = c.create});
    }
}

const ZDekElementType *dekFindElementType(const std::string &uri, const std::string &name) {
    auto &r = types();
    std::lock_guard lock(r.mutex);
    for (auto &t : r.types)
        if (t.uri == uri && t.elementName == name) return &t;
    return nullptr;
}

std::vector<const ZDekElementType *> dekElementTypes(const std::string &uri) {
    auto &r = types();
    std::lock_guard lock(r.mutex);
    std::vector<const ZDekElementType *> out;
    for (auto &t : r.types)
        if (t.uri == uri) out.push_back(&t);
    return out;
}

// A class registered under several names yields the entry registered first.
const ZDekElementType *dekFindElementTypeByClass(const ZMetaObject *meta) {
    auto &r = types();
    std::lock_guard lock(r.mutex);
    for (auto &t : r.types)
        if (t.metaObject == meta) return &t;
    return nullptr;
}
