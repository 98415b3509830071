// Runs a program of the build with arguments (no shell) and collects its exit status and output.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace scenetest {

struct ToolResult {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string out, err;
};
// `input`: a file given as standard input (none: the test's own).
ToolResult runTool(const std::string &program, const std::vector<std::string> &args, const std::string &input = {});
ToolResult runScene(const std::vector<std::string> &args, const std::string &input = {}); // dekscene
// The path of the scene tool's example `file`.
std::string example(const char *file);

// A scene file of the test's own (`name`: its name's pattern in /tmp), removed with it.
struct SceneFile {
    std::string path;
    explicit SceneFile(const std::string &text, const char *name = "scene-XXXXXX.dek");
    ~SceneFile();
    SceneFile(const SceneFile &) = delete;
    SceneFile &operator=(const SceneFile &) = delete;
};

// The node of a --json scene at `path` ("" for the root); null when there is none.
const nlohmann::ordered_json *findNode(const nlohmann::ordered_json &node, const std::string &path);
// The value of property `name` of the node at `path`; throws when either is missing.
const nlohmann::ordered_json &sceneValue(const nlohmann::ordered_json &scene, const std::string &path, const std::string &name);

} // namespace scenetest
