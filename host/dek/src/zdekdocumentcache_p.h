// The engine's documents: loaded once per URL (a precompiled unit from the unit-cache hooks, or
// the source compiled), their imports resolved and the types their objects name found. Private to
// libZe6Dek.
#pragma once

#include "zdekdocument_p.h"

#include "ze/dek/zdekaot.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZDekPrivate {

class DocumentCache {
public:
    // `warn` hears of a precompiled unit refused in favour of its source.
    explicit DocumentCache(std::function<void(std::string)> warn);
    DocumentCache(const DocumentCache &) = delete;
    DocumentCache &operator=(const DocumentCache &) = delete;

    void setReader(ZDekEngine::SourceReader reader) { reader_ = std::move(reader); }
    void setCompiler(ZDekEngine::SourceCompiler compiler) { compiler_ = std::move(compiler); }
    // Whether bindings run the native functions of their document's binding table.
    void setUseTables(bool on) { useTables_ = on; }
    bool useTables() const noexcept { return useTables_; }

    // The document at `url`, loaded on first use; null with `error` set when it cannot be.
    std::shared_ptr<Document> loadDocument(const std::string &url, std::string *error);
    // A unit held in memory (copied) as the document at `url`: the same bytes and table again
    // under the same URL keep the document verified and resolved before.
    std::shared_ptr<Document> loadMemoryUnit(const uint8_t *data, size_t size, const std::string &url,
                                             const AOTBindingEntry *table, std::string *error);
    // The document loaded at `url`, or null.
    std::shared_ptr<Document> find(const std::string &url) const {
        auto it = documents_.find(url);
        return it == documents_.end() ? nullptr : it->second;
    }
    // Forgets the loaded documents (live objects keep theirs through their bindings and contexts).
    void clear() { documents_.clear(); }
    // The URL of document type `typeName` of module `uri` (kept: the same one again costs no
    // copy), the module imported and its documents made known as its own; null with `error` set
    // when the module has no such type.
    const std::string *typeDocumentUrl(const std::string &uri, const std::string &typeName, std::string *error);

    // The URL of a file of `module`'s definition, in its preferred resource directory.
    static std::string fileUrl(const ZDekModule &module, const std::string &file);

    const TypeRef *resolveType(const std::shared_ptr<Document> &doc, uint32_t typeName, std::string *error);
    const ZDekElementType *findElement(const Document &doc, const std::string &name) const;
    const ZDekElementType *findElementIn(const Document &doc, uint32_t importNamespace, const std::string &name) const;
    // The type whose attached object `name` reads: an element, or the element a document type of
    // the document's own module or of a module it imports derives from.
    const ZDekElementType *findAttachedType(const Document &doc, uint32_t importNamespace, const std::string &name);
    const ZDekElementType *documentRootElement(const Document &doc, const std::string &name, int depth);

private:
    std::shared_ptr<Document> adoptUnit(const uint8_t *data, size_t size, bool copy, const std::string &url,
                                        const AOTBindingEntry *table, ZDekEngine::UnitOrigin origin,
                                        std::string *error);
    bool resolveImports(Document &doc, std::string *error);

    std::function<void(std::string)> warn_;
    ZDekEngine::SourceReader reader_;
    ZDekEngine::SourceCompiler compiler_;
    bool useTables_ = true;
    std::map<std::string, std::shared_ptr<Document>> documents_;
    // Modules whose documents were created by type, by the URL of their resource directory:
    // every document loaded from there has that module's other documents in scope.
    std::map<std::string, const ZDekModule *> moduleDirectories_;
    // One search of the import path per module: the module found, or why none was.
    std::map<std::string, std::pair<const ZDekModule *, std::string>> importedModules_;
    // Modules whose documents were created by type name: a document in one's resource directory
    // belongs to it.
    std::vector<const ZDekModule *> typeModules_;
    // The document URL of each module type made before, by module and type name.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> typeUrls_;
};

} // namespace ZDekPrivate
