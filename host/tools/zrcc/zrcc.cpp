// zrcc: compiles a list of files into a resource bundle (tree, names and payload arrays in the
// layout of host/core/resource/zresourceformat.h) plus the routines that register it.
//
//   zrcc --bundle NAME --manifest FILE --output OUT.cpp [--header OUT.h] [--define-static]
//        [--blob OUT.bin]
//
// Manifest: one file per line, three fields separated by tabs: the resource path (absolute,
// e.g. /<root>/imports/X/file), the source file, and "compress" or "plain". Empty lines and lines
// starting with '#' are skipped. --blob also writes the three arrays as one file (32-bit BE tree
// size, 32-bit BE names size, tree, names, payload), the input form of the resource fuzzer.
#include "ze/zutf.h"
#include <ze/zresource.h>

#include "regularfile.h"
#include "zresourceformat.h"

#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace ZResourceFormat;

namespace {

struct Options {
    std::string bundle, manifest, output, header, blob;
    bool defineStatic = false;
};

struct Entry {
    std::u16string name;
    uint32_t hash = 0;
    bool isDirectory = true;
    bool compress = false;
    std::string source;
    uint64_t modifiedMs = 0;
    std::vector<std::unique_ptr<Entry>> children;
};

[[noreturn]] void die(const std::string &message) {
    std::fprintf(stderr, "zrcc: %s\n", message.c_str());
    std::exit(1);
}

constexpr char usageLine[] =
    "usage: zrcc --bundle NAME --manifest FILE --output OUT.cpp [--header OUT.h] [--define-static] [--blob OUT.bin]\n";

[[noreturn]] void usageError(const std::string &message) {
    std::fprintf(stderr, "zrcc: %s\n%s(zrcc --help explains the options)\n", message.c_str(), usageLine);
    std::exit(2);
}

[[noreturn]] void help() {
    std::printf("%s", usageLine);
    std::printf("Compiles the files a manifest lists into a resource bundle; exit status 0, 1 when a file\n"
                "cannot be read or written, 2 for a usage error.\n"
                "  --bundle NAME    the bundle's name, a C++ identifier\n"
                "  --manifest FILE  one file per line: resource path, source file, compress|plain (tabs)\n"
                "  --output OUT.cpp the bundle's arrays and registration routines\n"
                "  --header OUT.h   a header declaring them\n"
                "  --define-static  register the bundle from a static object when the library loads\n"
                "  --blob OUT.bin   the three arrays as one file as well\n"
                "  --help           this text\n");
    std::exit(0);
}

// Resource paths in manifests are ASCII or UTF-8; only the BMP is needed for file names, but
// supplementary characters are encoded as surrogate pairs all the same.
std::u16string toUtf16(const std::string &s) {
    auto wide = zUtf8ToUtf16Strict(s);
    if (!wide) die("resource path is not valid UTF-8: " + s);
    return *wide;
}

// Reads an input whole; anything but a regular file is refused (exit status 1).
std::string readInput(const std::string &path) {
    std::string why;
    std::optional<std::string> bytes = ze::tools::readRegularFile(path, &why);
    if (!bytes) die("cannot read " + path + ": " + why);
    return std::move(*bytes);
}

std::vector<uint8_t> readFile(const std::string &path) {
    const std::string bytes = readInput(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

uint64_t modifiedMs(const std::string &path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) die("cannot stat " + path);
    return uint64_t(st.st_mtim.tv_sec) * 1000 + uint64_t(st.st_mtim.tv_nsec) / 1000000;
}

void addFile(Entry &root, const std::string &resourcePath, const std::string &source, bool compress) {
    if (resourcePath.empty() || resourcePath[0] != '/') die("resource path must be absolute: " + resourcePath);
    std::vector<std::string> segments;
    std::stringstream ss(resourcePath.substr(1));
    for (std::string s; std::getline(ss, s, '/');) {
        if (s.empty() || s == "." || s == "..") die("bad segment in resource path: " + resourcePath);
        segments.push_back(s);
    }
    if (segments.empty() || resourcePath.back() == '/') die("resource path names no file: " + resourcePath);
    Entry *dir = &root;
    for (size_t i = 0; i < segments.size(); ++i) {
        std::u16string name = toUtf16(segments[i]);
        bool last = i + 1 == segments.size();
        auto it = std::find_if(dir->children.begin(), dir->children.end(), [&](auto &c) { return c->name == name; });
        if (it != dir->children.end()) {
            if (last || !(*it)->isDirectory) die("resource path given twice or under a file: " + resourcePath);
            dir = it->get();
            continue;
        }
        auto entry = std::make_unique<Entry>();
        entry->name = name;
        entry->hash = zResourceNameHash(name);
        if (last) {
            entry->isDirectory = false;
            entry->compress = compress;
            entry->source = source;
        }
        dir->children.push_back(std::move(entry));
        dir = dir->children.back().get();
    }
}

struct Output {
    std::vector<uint8_t> tree, names, data;
    bool anyCompressed = false;
};

template <class T> void append(std::vector<uint8_t> &out, const T &record) {
    auto p = reinterpret_cast<const uint8_t *>(&record);
    out.insert(out.end(), p, p + sizeof record);
}

uint32_t offset32(size_t n, const char *what) {
    if (n > 0xFFFFFFFFu) die(std::string(what) + " exceed 4 GiB");
    return uint32_t(n);
}

std::vector<uint8_t> payloadOf(const Entry &file, bool &compressed) {
    std::vector<uint8_t> bytes = readFile(file.source);
    std::vector<uint8_t> body;
    if (file.compress) {
        uLongf size = compressBound(uLong(bytes.size()));
        std::vector<uint8_t> z(size);
        if (compress2(z.data(), &size, bytes.data(), uLong(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
            die("zlib failed on " + file.source);
        z.resize(size);
        CompressedHeader h;
        h.uncompressedLength.set(offset32(bytes.size(), "files"));
        append(body, h);
        body.insert(body.end(), z.begin(), z.end());
        compressed = true;
    } else {
        body = std::move(bytes);
    }
    PayloadHeader ph;
    ph.length.set(offset32(body.size(), "files"));
    std::vector<uint8_t> out;
    append(out, ph);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Breadth-first: each directory's children take the next free run of node indexes, sorted by
// name hash (ties by name), so every child range lies above its parent.
Output layOut(Entry &root) {
    Output out;
    std::map<std::u16string, uint32_t> nameOffsets;
    auto nameOffset = [&](const Entry &e) {
        auto [it, fresh] = nameOffsets.try_emplace(e.name, 0);
        if (fresh) {
            it->second = offset32(out.names.size(), "names");
            NameHeader h;
            if (e.name.size() > 0xFFFF) die("resource name too long");
            h.length.set(uint16_t(e.name.size()));
            h.hash.set(e.hash);
            append(out.names, h);
            for (char16_t u : e.name) {
                out.names.push_back(uint8_t(u >> 8));
                out.names.push_back(uint8_t(u));
            }
        }
        return it->second;
    };
    std::vector<Entry *> order{&root};
    for (size_t i = 0; i < order.size(); ++i) {
        Entry *e = order[i];
        std::sort(e->children.begin(), e->children.end(),
                  [](auto &a, auto &b) { return std::tie(a->hash, a->name) < std::tie(b->hash, b->name); });
        uint32_t first = uint32_t(order.size());
        for (auto &c : e->children) order.push_back(c.get());
        if (e->isDirectory) {
            DirectoryNode d{};
            d.nameOffset.set(e == &root ? 0 : nameOffset(*e));
            d.flags.set(kFlagDirectory);
            d.childCount.set(uint32_t(e->children.size()));
            d.firstChild.set(e->children.empty() ? 0 : first);
            append(out.tree, d);
        } else {
            FileNode f{};
            f.nameOffset.set(nameOffset(*e));
            f.flags.set(e->compress ? kFlagCompressed : 0);
            f.territory.set(kTerritoryAny);
            f.language.set(kLanguageNeutral);
            f.payloadOffset.set(offset32(out.data.size(), "payload"));
            f.modifiedMs.set(modifiedMs(e->source));
            append(out.tree, f);
            std::vector<uint8_t> p = payloadOf(*e, out.anyCompressed);
            out.data.insert(out.data.end(), p.begin(), p.end());
        }
    }
    return out;
}

void emitArray(std::ostream &os, const std::string &name, const std::vector<uint8_t> &bytes) {
    os << "extern const unsigned char " << name << "[] = {";
    // A C++ array cannot be empty; the size constant says how much of it is the bundle's.
    if (bytes.empty()) os << "0";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) os << "\n    ";
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02x,", bytes[i]);
        os << buf;
    }
    os << "\n};\n";
    os << "extern const std::size_t " << name << "_size = " << bytes.size() << ";\n\n";
}

std::string headerText(const std::string &b) {
    std::ostringstream os;
    os << "// Generated by zrcc for the resource bundle " << b << "; do not edit.\n"
       << "#pragma once\n#include <cstddef>\n\n";
    for (const char *part : {"tree", "names", "data"})
        os << "extern const unsigned char ze_resource_" << b << "_" << part << "[];\n"
           << "extern const std::size_t ze_resource_" << b << "_" << part << "_size;\n";
    os << "\n// Register and unregister the bundle; both return 1.\n"
       << "int ze_resource_init_" << b << "();\n"
       << "int ze_resource_release_" << b << "();\n\n"
       << "// Registers the bundle for as long as it lives.\n"
       << "class " << b << "Resources {\npublic:\n"
       << "    " << b << "Resources();\n"
       << "    ~" << b << "Resources();\n"
       << "    " << b << "Resources(const " << b << "Resources &) = delete;\n"
       << "    " << b << "Resources &operator=(const " << b << "Resources &) = delete;\n};\n";
    return os.str();
}

std::string sourceText(const Options &o, const Output &out) {
    const std::string &b = o.bundle;
    std::ostringstream os;
    os << "// Generated by zrcc for the resource bundle " << b << "; do not edit.\n";
    if (!o.header.empty()) {
        std::string base = o.header.substr(o.header.find_last_of('/') + 1);
        os << "#include \"" << base << "\"\n";
    }
    os << "#include <ze/zresource.h>\n\n";
    if (o.header.empty()) os << headerText(b).substr(headerText(b).find("#include <cstddef>")) << "\n";
    emitArray(os, "ze_resource_" + b + "_tree", out.tree);
    emitArray(os, "ze_resource_" + b + "_names", out.names);
    emitArray(os, "ze_resource_" + b + "_data", out.data);
    std::string args = "ze_resource_" + b + "_tree, ze_resource_" + b + "_names, ze_resource_" + b + "_data";
    os << "int ze_resource_init_" << b << "()\n{\n"
       << "    zRegisterResourceData(3, " << args << ");\n    return 1;\n}\n\n"
       << "int ze_resource_release_" << b << "()\n{\n"
       << "    zUnregisterResourceData(" << (out.anyCompressed ? "3 + ze_resourceFeatureZlib" : "3") << ", " << args
       << ");\n    return 1;\n}\n\n"
       << b << "Resources::" << b << "Resources() { ze_resource_init_" << b << "(); }\n"
       << b << "Resources::~" << b << "Resources() { ze_resource_release_" << b << "(); }\n";
    if (o.defineStatic) os << "\nnamespace {\n" << b << "Resources ze_resource_" << b << "_static;\n}\n";
    return os.str();
}

void writeFile(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) die("cannot write " + path);
}

bool isIdentifier(const std::string &s) {
    if (s.empty() || std::isdigit(uint8_t(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; });
}

} // namespace

int run(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError("missing value for " + a);
            return argv[++i];
        };
        if (a == "--help" || a == "-h") help();
        else if (a == "--bundle") o.bundle = value();
        else if (a == "--manifest") o.manifest = value();
        else if (a == "--output") o.output = value();
        else if (a == "--header") o.header = value();
        else if (a == "--blob") o.blob = value();
        else if (a == "--define-static") o.defineStatic = true;
        else usageError("unknown argument " + a);
    }
    if (!isIdentifier(o.bundle)) usageError("--bundle needs a C++ identifier");
    if (o.manifest.empty() || o.output.empty()) usageError("--manifest and --output are needed");

    Entry root;
    std::istringstream manifest(readInput(o.manifest));
    int lineNo = 0;
    for (std::string line; std::getline(manifest, line);) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
        if (fields.size() != 3 || (fields[2] != "compress" && fields[2] != "plain"))
            die(o.manifest + ":" + std::to_string(lineNo) + ": expected <resource path> TAB <file> TAB compress|plain");
        addFile(root, fields[0], fields[1], fields[2] == "compress");
    }
    Output out = layOut(root);

    // The bundle must pass the same validation the host applies.
    std::string error;
    if (!zRegisterResourceDataChecked(3, out.tree.data(), out.tree.size(), out.names.data(), out.names.size(),
                                      out.data.data(), out.data.size(), &error))
        die("generated bundle does not validate: " + error);
    zUnregisterResourceData(3, out.tree.data(), out.names.data(), out.data.data());

    if (!o.header.empty()) writeFile(o.header, headerText(o.bundle));
    writeFile(o.output, sourceText(o, out));
    if (!o.blob.empty()) {
        std::string blob;
        for (size_t n : {out.tree.size(), out.names.size()}) {
            Be32 v;
            v.set(uint32_t(n));
            blob.append(reinterpret_cast<const char *>(v.b), 4);
        }
        for (auto *v : {&out.tree, &out.names, &out.data}) blob.append(v->begin(), v->end());
        writeFile(o.blob, blob);
    }
    return 0;
}

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        die(e.what());
    }
}
