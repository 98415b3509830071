// Loading documents: the precompiled unit from the unit-cache hooks, verified before use, or the
// source from the resources compiled when no hook answers or the unit is refused; then the
// document's imports and the types its objects name.
#include "zdekdocumentcache_p.h"

#include "ze/dek/unit/unitformat.h"
#include "ze/zfile.h"
#include "ze/zresource.h"

#include "ze/dek/compiler/compile.h"
#include "ze/dek/zdekhosttypes.h"

#include <link.h>

#include <algorithm>
#include <cstring>

namespace ZDekPrivate {

using namespace dek::unit;

// Documents are read from the resources and compiled with the compiler built into the library
// (when it is), unless the application sets its own reader or compiler.
DocumentCache::DocumentCache(std::function<void(std::string)> warn) : warn_(std::move(warn)) {
    reader_ = [](const std::string &url, std::string *error) -> std::optional<std::string> {
        std::optional<std::string> path = zResourcePathFromLocator(url);
        if (!path) {
            if (error) *error = "not a resource URL";
            return std::nullopt;
        }
        std::optional<std::vector<uint8_t>> bytes = zResourceRead(*path, error);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
    compiler_ = [](const std::string &source, const std::string &url,
                  std::string *error) -> std::optional<std::vector<uint8_t>> {
        ze::dek::compiler::CompileOptions options;

        options.types = &zDekHostTypes();
        options.fileName = url;
        options.importPaths = zImportPaths();
        // Sibling documents are read the way this one was: from the resources for a resource URL.
        options.readSource = [](const std::string &path) -> std::optional<std::string> {
            std::optional<std::string> resource = zResourcePathFromLocator(path);
            std::optional<std::vector<uint8_t>> bytes = resource ? zResourceRead(*resource) : std::nullopt;
            if (!bytes) return zReadFile(path);
            return std::string(bytes->begin(), bytes->end());
        };
        ze::dek::compiler::CompileResult result = ze::dek::compiler::compileDocument(source, options);
        if (!result.ok()) {
            if (error) {
                *error = "compiling its source failed";
                for (const auto &diag : result.diagnostics) *error += "; " + diag.format();
            }
            return std::nullopt;
        }
        return std::move(result.document->unit);
    };
}

// Gives url:line:column, for example `zrc:/app/Main.dek:12:5`, from the packed location.
std::string Document::where(uint32_t location) const {
    return url + ":" + std::to_string(locationLine(location)) + ":" + std::to_string(locationColumn(location));
}

// Finds the property index for binding k of an object and remembers it per class. The slots of all
// objects lie in one array: with 2, 0 and 3 bindings firstBinding becomes 0, 2, 2, 5, so binding 1
// of object 2 uses slot 2 + 1 = 3. The tables are built on the first call.
int Document::propertyIndex(uint32_t object, uint32_t k, const ZMetaObject *meta, const std::string &name) const {
    if (firstBinding.empty()) {
        const uint32_t objects = view->objectCount();
        firstBinding.resize(size_t(objects) + 1);
        for (uint32_t i = 0; i < objects; ++i) firstBinding[i + 1] = firstBinding[i] + view->object(i).bindingCount;
        resolvedNames.resize(firstBinding.back());
    }
    // A pair outside the tables has no slot and is looked up afresh. Without the second test, a k
    // too large for its object would land in the slots of the next one.
    if (object + 1 >= firstBinding.size() || firstBinding[object] + k >= firstBinding[object + 1])
        return meta->indexOfProperty(name);
    ResolvedName &r = resolvedNames[firstBinding[object] + k];
    // A slot remembers one class; another class replaces it, and a name that was not found is
    // remembered too. The name itself is not compared, so callers must pass the same name for the
    // same object and k.
    if (r.meta != meta) r = {meta, meta->indexOfProperty(name)};
    return r.index;
}

namespace {
// The host's own modules: their types are registered by the host libraries themselves.
bool isBuiltinModule(const std::string &uri) {
    return uri == "ZeTavo" || uri == "ZeTavo.Templates" || uri == "ZeTavo.Shapes";
}

// Keeps the final slash, so the result can be compared with moduleDocumentBase:
// `zrc:/app/Main.dek` gives `zrc:/app/`. A URL without a slash gives an empty string.
std::string directoryOf(const std::string &url) {
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
}

// A precompiled unit's record carries no length; the unit's header states it. A plugin's units
// are in its loaded image, so what the loaded segment holds from the unit on bounds what may be
// read. A unit outside every loaded segment (one made at run time) is held to a sane maximum.
constexpr size_t kMaxUnmappedUnitSize = size_t(64) << 20;

// Tells how many bytes may be read from an address, by looking for the loaded segment that
// contains it.
size_t bytesLoadedFrom(const void *address) {
    struct Search {
        uintptr_t address;
        size_t available = 0;
    } search{reinterpret_cast<uintptr_t>(address)};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                // For a segment from 0x1000 to 0x5000 and an address of 0x1800, 0x3800 bytes are
                // left. The end is exclusive, so a segment that matches leaves at least one byte,
                // and 0 can stand for "not found".
                const uintptr_t start = info->dlpi_addr + ph.p_vaddr, end = start + ph.p_memsz;
                if (s->address >= start && s->address < end) {
                    s->available = end - s->address;
                    // A nonzero result stops dl_iterate_phdr; 0 moves it on to the next loaded
                    // image.
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.available ? search.available : kMaxUnmappedUnitSize;
}

// "zrc:" + the module's preferred resource directory (":/ze/..." -> "zrc:/ze/...").
std::string moduleDocumentBase(const ZDekModule &module) {
    // An empty directory in the definition gives an empty base. The slash added at the end is
    // needed both for appending a file name and for the comparison with directoryOf.
    std::string prefer = module.definition.prefer;
    if (prefer.empty()) return {};
    if (prefer[0] == ':') prefer.erase(0, 1);
    if (prefer.empty() || prefer.back() != '/') prefer += '/';
    return "zrc:" + prefer;
}
} // namespace

std::shared_ptr<Document> DocumentCache::adoptUnit(const uint8_t *data, size_t size, bool copy, const std::string &url,
                                                const AOTBindingEntry *table, ZDekEngine::UnitOrigin origin,
                                                std::string *error) {
    auto doc = std::make_shared<Document>();
    doc->url = url;
    doc->origin = origin;
    if (copy || reinterpret_cast<uintptr_t>(data) % kUnitAlignment != 0) {
        doc->owned.resize(size + kUnitAlignment);
        uintptr_t base = reinterpret_cast<uintptr_t>(doc->owned.data());
        size_t pad = (kUnitAlignment - base % kUnitAlignment) % kUnitAlignment;
        if (size) std::memcpy(doc->owned.data() + pad, data, size);
        doc->data = doc->owned.data() + pad;
    } else {
        doc->data = data;
    }
    doc->size = size;
    std::string why;
    doc->view = ZDekUnitView::open(doc->data, doc->size, &why);
    if (!doc->view) {
        if (error) *error = "document " + url + ": unit refused: " + why;
        return nullptr;
    }
    doc->lookups.resize(doc->view->lookupCount());
    doc->table = table;
    if (table) {
        doc->native.assign(doc->view->functionCount(), nullptr);
        // The table ends with its terminator; a table is never longer than the unit's functions.
        for (uint32_t i = 0; i <= doc->view->functionCount() && table[i].functionPtr; ++i) {
            if (table[i].functionIndex < 0 || uint64_t(table[i].functionIndex) >= doc->view->functionCount()) continue;
            doc->native[uint32_t(table[i].functionIndex)] = &table[i];
        }
    }
    return doc;
}

std::shared_ptr<Document> DocumentCache::loadDocument(const std::string &url, std::string *error) {
    if (auto it = documents_.find(url); it != documents_.end()) return it->second;
    std::shared_ptr<Document> doc;
    std::string refusal;
    const PrecompiledUnit *pu = lookupCachedUnit(ZUrl::fromUtf8(url));
    if (pu && pu->unit) {
        // The unit states its own size; its header says how much there is to verify, as far as
        // there is anything to read.
        const size_t available = bytesLoadedFrom(pu->unit);
        UnitHeader header{};
        if (available >= sizeof header) std::memcpy(&header, pu->unit, sizeof header);
        if (available < sizeof header) {
            refusal = "document " + url + ": precompiled unit refused: unit smaller than its header";
        } else if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) {
            refusal = "document " + url + ": precompiled unit refused: bad magic";
        } else if (header.unitSize < sizeof(UnitHeader)) {
            refusal = "document " + url + ": precompiled unit refused: unit size smaller than its header";
        } else if (header.unitSize > available) {
            refusal = "document " + url + ": precompiled unit refused: unit size " + std::to_string(header.unitSize) +
                      " exceeds the " + std::to_string(available) + " bytes that can be read there";
        } else {
            std::string why;
            doc = adoptUnit(static_cast<const uint8_t *>(pu->unit), header.unitSize, false, url,
                            pu->aotCompiledFunctions, ZDekEngine::FromUnitCache, &why);
            if (!doc) refusal = "document " + url + ": precompiled unit refused: " +
                                why.substr(why.find("refused: ") == std::string::npos ? 0 : why.find("refused: ") + 9);
        }
    }
    if (!doc) {
        std::string why;
        std::optional<std::string> source = reader_(url, &why);
        if (!source) {
            if (error) *error = (refusal.empty() ? "" : refusal + "; ") + "document " + url + ": no source: " + why;
            return nullptr;
        }
        if (!compiler_) {
            if (error) *error = (refusal.empty() ? "" : refusal + "; ") + "document " + url +
                                ": no precompiled unit and no compiler for its source";
            return nullptr;
        }
        std::optional<std::vector<uint8_t>> bytes = compiler_(*source, url, &why);
        if (!bytes) {
            if (error) *error = "document " + url + ": " + why;
            return nullptr;
        }
        doc = adoptUnit(bytes->data(), bytes->size(), true, url, nullptr, ZDekEngine::FromSource, error);
        if (!doc) return nullptr;
        doc->refusal = refusal;
        if (!refusal.empty()) warn_(refusal);
    }
    if (!resolveImports(*doc, error)) return nullptr;
    documents_[url] = doc;
    return doc;
}

std::shared_ptr<Document> DocumentCache::loadMemoryUnit(const uint8_t *data, size_t size, const std::string &url,
                                                       const AOTBindingEntry *table, std::string *error) {
    std::shared_ptr<Document> doc;
    if (auto it = documents_.find(url); it != documents_.end()) {
        const auto &known = it->second;
        if (known->origin == ZDekEngine::FromMemory && known->table == table && known->size == size && data &&
            (size == 0 || std::memcmp(known->data, data, size) == 0))
            doc = known;
    }
    if (!doc) {
        doc = adoptUnit(data, size, true, url, table, ZDekEngine::FromMemory, error);
        if (doc && !resolveImports(*doc, error)) doc.reset();
    }
    if (doc) documents_[url] = doc;
    return doc;
}

std::string DocumentCache::fileUrl(const ZDekModule &module, const std::string &file) {
    std::string prefer = module.definition.prefer;
    if (!prefer.empty() && prefer[0] == ':') prefer.erase(0, 1);
    if (!prefer.empty() && prefer.back() != '/') prefer += '/';
    return "zrc:" + prefer + file;
}

const std::string *DocumentCache::typeDocumentUrl(const std::string &uri, const std::string &typeName,
                                                  std::string *error) {
    // A type made before: the module is imported, its directory known, the URL spelled.
    if (auto module = typeUrls_.find(uri); module != typeUrls_.end())
        if (auto type = module->second.find(typeName); type != module->second.end()) return &type->second;
    std::string why;
    const ZDekModule *module = zImportModule(uri, &why);
    if (!module) {
        if (error) *error = why;
        return nullptr;
    }
    const auto *line = module->definition.findType(typeName);
    if (!line || line->singleton) {
        if (error) *error = "module " + uri + " has no document type " + typeName;
        return nullptr;
    }
    // The module's documents name each other as types: its documents know it as their own.
    if (std::find(typeModules_.begin(), typeModules_.end(), module) == typeModules_.end())
        typeModules_.push_back(module);
    const std::string url = fileUrl(*module, line->file);
    moduleDirectories_[url.substr(0, url.rfind('/') + 1)] = module;
    return &(typeUrls_[uri][typeName] = ZUrl::fromUtf8(url).toString().toUtf8());
}

bool DocumentCache::resolveImports(Document &doc, std::string *error) {
    const ZDekUnitView &v = *doc.view;
    for (uint32_t i = 0; i < v.importCount(); ++i) {
        ImportRecord r = v.importRecord(i);
        Document::Import imp;
        imp.uri = doc.str(r.uri);
        imp.alias = doc.str(r.alias);
        if (r.version != kNoVersion) {
            imp.major = r.version >> 8;
            imp.minor = r.version & 0xFF;
        }
        if (!isBuiltinModule(imp.uri)) {
            // One search of the import path per module and engine.
            std::string why;
            auto cached = importedModules_.find(imp.uri);
            if (cached == importedModules_.end())
                cached = importedModules_.emplace(imp.uri, std::make_pair(zImportModule(imp.uri, &why), why)).first;
            imp.module = cached->second.first;
            why = cached->second.second;
            if (!imp.module && dekElementTypes(imp.uri).empty()) {
                if (error) *error = doc.where(r.location) + ": module \"" + imp.uri + "\" is not installed: " + why;
                return false;
            }
        }
        doc.imports.push_back(std::move(imp));
    }
    // The module whose resource directory holds the document: its other documents are in scope.
    std::string dir = directoryOf(doc.url);
    for (const auto &imp : doc.imports)
        if (imp.module && moduleDocumentBase(*imp.module) == dir) doc.ownModule = imp.module;
    for (const ZDekModule *module : typeModules_)
        if (!doc.ownModule && moduleDocumentBase(*module) == dir) doc.ownModule = module;
    if (!doc.ownModule)
        for (const ZDekModule *module : zImportedModules())
            if (!doc.ownModule && moduleDocumentBase(*module) == dir) doc.ownModule = module;
    if (!doc.ownModule)
        if (auto m = moduleDirectories_.find(dir); m != moduleDirectories_.end()) doc.ownModule = m->second;
    if (!doc.ownModule)
        for (const auto &[url, other] : documents_)
            if (other->ownModule && directoryOf(url) == dir) doc.ownModule = other->ownModule;
    // Else the module whose definition file lies beside the document in the resources.
    if (!doc.ownModule)
        if (auto path = zResourcePathFromLocator(dir + "dekdir"))
            if (auto bytes = zResourceRead(*path))
                if (auto definition = zParseModuleDefinition(
                        std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()), nullptr)) {
                    std::string why;
                    const ZDekModule *module = zImportModule(definition->module, &why);
                    if (module && moduleDocumentBase(*module) == dir) doc.ownModule = module;
                }
    return true;
}

const ZDekElementType *DocumentCache::findElement(const Document &doc, const std::string &name) const {
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
        std::string alias = name.substr(0, dot), rest = name.substr(dot + 1);
        for (const auto &imp : doc.imports)
            if (imp.alias == alias)
                if (auto *e = dekFindElementType(imp.uri, rest)) return e;
        return nullptr;
    }
    for (const auto &imp : doc.imports)
        if (imp.alias.empty())
            if (auto *e = dekFindElementType(imp.uri, name)) return e;
    return nullptr;
}

const ZDekElementType *DocumentCache::findAttachedType(const Document &doc, uint32_t ns, const std::string &name) {
    const ZDekElementType *t = findElementIn(doc, ns, name);
    if (!t) t = documentRootElement(doc, ns == NoImportNamespace || ns == 0 ? name : doc.str(ns) + "." + name, 0);
    return t;
}

// A document type stands, for its attached objects and enumerations, for the element its root
// derives from: `ScrollBar.vertical` or `DialogButtonBox.Ok`, written in a document of the module
// that defines the type or in a document that imports that module, names the template's.
const ZDekElementType *DocumentCache::documentRootElement(const Document &doc, const std::string &name, int depth) {
    constexpr int kMaxChain = 16; // documents deriving from documents ...
    if (depth > kMaxChain || name.empty()) return nullptr;
    std::string alias, bare = name;
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        alias = name.substr(0, dot);
        bare = name.substr(dot + 1);
        if (bare.empty() || bare.find('.') != std::string::npos) return nullptr;
    }
    struct Candidate {
        const ZDekModule *module;
        int major, minor;
    };
    std::vector<Candidate> candidates;
    if (alias.empty() && doc.ownModule) candidates.push_back({doc.ownModule, -1, -1});
    for (const auto &imp : doc.imports)
        if (imp.module && imp.alias == alias && imp.module != doc.ownModule)
            candidates.push_back({imp.module, imp.major, imp.minor});
    for (const Candidate &c : candidates) {
        const auto *line = c.module->definition.findType(bare, c.major, c.minor);
        if (!line || line->singleton) continue;
        std::string url = moduleDocumentBase(*c.module) + line->file;
        std::string why;
        // The document's own type (`Tumbler.displacement` in Tumbler.dek) derives from its own root.
        auto self = documents_.find(url);
        auto sub = url == doc.url ? (self == documents_.end() ? nullptr : self->second) : loadDocument(url, &why);
        if (!sub || sub->view->objectCount() == 0) continue;
        if (!sub->ownModule) sub->ownModule = c.module;
        for (int d = depth; d <= kMaxChain && sub && sub->view->objectCount() > 0; ++d) {
            const TypeRef *root = resolveType(sub, sub->view->object(0).typeName, &why);
            if (!root) break;
            if (root->kind == TypeRef::Element) return root->element;
            if (root->kind != TypeRef::SubDocument) break;
            sub = root->document;
        }
    }
    return nullptr;
}

const ZDekElementType *DocumentCache::findElementIn(const Document &doc, uint32_t ns, const std::string &name) const {
    if (ns == NoImportNamespace || ns == 0) return findElement(doc, name);
    return findElement(doc, doc.str(ns) + "." + name);
}

const TypeRef *DocumentCache::resolveType(const std::shared_ptr<Document> &doc, uint32_t typeName, std::string *error) {
    if (auto it = doc->types.find(typeName); it != doc->types.end()) return &it->second;
    const ZDekUnitView &v = *doc->view;
    std::string name = doc->str(typeName);
    TypeRef ref;
    // Inline components of this document come first.
    for (uint32_t o = 0; o < v.objectCount() && ref.kind == TypeRef::None; ++o) {
        ObjectRecord r = v.object(o);
        for (uint32_t k = 0; k < r.inlineComponentCount; ++k) {
            InlineComponentRecord ic = v.inlineComponent(o, k);
            if (doc->str(ic.name) == name && ic.objectIndex < v.objectCount()) {
                ref.kind = TypeRef::InlineComponent;
                ref.object = ic.objectIndex;
                break;
            }
        }
    }
    if (ref.kind == TypeRef::None) {
        if (const ZDekElementType *e = findElement(*doc, name)) {
            ref.element = e;
            ref.kind = e->create ? TypeRef::Element
                                 : (e->elementName == "Component" ? TypeRef::ComponentElement : TypeRef::Element);
        }
    }
    if (ref.kind == TypeRef::None) {
        // Documents of imported modules and of the document's own module, by their type lines.
        std::string alias, bare = name;
        if (size_t dot = name.find('.'); dot != std::string::npos) {
            alias = name.substr(0, dot);
            bare = name.substr(dot + 1);
        }
        std::vector<std::pair<const ZDekModule *, std::pair<int, int>>> candidates;
        for (const auto &imp : doc->imports)
            if (imp.module && imp.alias == alias) candidates.push_back({imp.module, {imp.major, imp.minor}});
        if (alias.empty() && doc->ownModule) candidates.push_back({doc->ownModule, {-1, -1}});
        for (auto &[module, version] : candidates) {
            const auto *line = module->definition.findType(bare, version.first, version.second);
            if (!line || line->singleton) continue;
            std::string url = moduleDocumentBase(*module) + line->file;
            if (url == doc->url) continue; // a document cannot be its own type
            std::string why;
            auto sub = loadDocument(url, &why);
            if (!sub) {
                if (error) *error = why;
                return nullptr;
            }
            if (!sub->ownModule) sub->ownModule = module;
            ref.kind = TypeRef::SubDocument;
            ref.document = sub;
            break;
        }
    }
    if (ref.kind == TypeRef::None) {
        if (error) *error = "type " + name + " is not available";
        return nullptr;
    }
    return &(doc->types[typeName] = ref);
}

} // namespace ZDekPrivate
