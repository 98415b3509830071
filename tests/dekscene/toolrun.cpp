/*
 * Starts a program directly, waits for it to end and returns its exit status with what it wrote to
 * standard output and standard error. Both streams go to temporary files, so a child with much
 * output cannot block on a full pipe while the parent waits. The scene helpers build on this:
 * SceneFile puts a document on disk for a run, and findNode and sceneValue search the JSON a test
 * has parsed from the output.
 */
#include "toolrun.h"

#include "ze/zfile.h"

#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace scenetest {

namespace {
} // namespace

ToolResult runTool(const std::string &program, const std::vector<std::string> &args, const std::string &input) {
    // Writable arrays, because mkstemp replaces the X's in place; afterwards they hold the real
    // names used for reading and unlinking.
    char outPath[] = "/tmp/scenetest-out-XXXXXX", errPath[] = "/tmp/scenetest-err-XXXXXX";
    int outFd = mkstemp(outPath), errFd = mkstemp(errPath);
    ToolResult r;
    if (outFd < 0 || errFd < 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A child ended by a signal, like a failed spawn, leaves the status at -1.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
    r.out = zReadFile(outPath).value_or("");
    r.err = zReadFile(errPath).value_or("");
    unlink(outPath);
    unlink(errPath);
    return r;
}

ToolResult runScene(const std::vector<std::string> &args, const std::string &input) { return runTool(ZE_DEKSCENE, args, input); }

SceneFile::SceneFile(const std::string &text, const char *name) {
    std::string pattern = "/tmp/" + std::string(name);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // The 4 is the length of the suffix ".dek", so a custom name needs six X's followed by exactly
    // four characters.
    int fd = mkstemps(buffer.data(), 4);
    path = buffer.data();
    if (fd >= 0) {
        (void)!write(fd, text.data(), text.size());
        close(fd);
    }
}
SceneFile::~SceneFile() { std::remove(path.c_str()); }

// Searches depth first, the node before its children. The result points into the given tree and is
// valid only while that tree lives.
const nlohmann::ordered_json *findNode(const nlohmann::ordered_json &node, const std::string &path) {
    if (node.value("path", std::string("?")) == path) return &node;
    for (const nlohmann::ordered_json &child : node.at("children"))
        if (const nlohmann::ordered_json *found = findNode(child, path)) return found;
    return nullptr;
}

// Takes the whole parsed output, not a node as findNode does, and returns a reference into it.
const nlohmann::ordered_json &sceneValue(const nlohmann::ordered_json &scene, const std::string &path, const std::string &name) {
    const nlohmann::ordered_json *node = findNode(scene.at("root"), path);
    if (!node) throw std::runtime_error("no node at '" + path + "'");
    for (const nlohmann::ordered_json &p : node->at("properties"))
        if (p.at("name") == name) return p.at("value");
    throw std::runtime_error("no property '" + name + "' at '" + path + "'");
}

std::string example(const char *file) { return std::string(ZE_SCENE_EXAMPLES) + "/" + file; }

} // namespace scenetest
