// The engine's private side: its parts, made and wired together, and the instances it handed out.
#include "zdekenginedata_p.h"

#include <algorithm>

namespace ZDekPrivate {

EngineData::EngineData(ZDekEngine *engine)
    : q(engine), js(engine->jsEngine()),
      documents([this](std::string warning) { evaluator.addWarning(std::move(warning)); }),
      evaluator(engine, documents, graph), graph(js, evaluator) {}

EngineData::~EngineData() {
    // What still lives goes while every part is there to hear of it.
    for (auto &root : roots_) delete root.data();
}

void EngineData::addRoot(ZObject *root) {
    // Instances the application deleted leave null entries: they go whenever the list has
    // doubled since the last time, so create-and-delete cycles keep it as long as what lives.
    if (roots_.size() >= pruneRootsAt_) {
        std::erase_if(roots_, [](const ZPointer<ZObject> &r) { return r.isNull(); });
        pruneRootsAt_ = std::max<size_t>(64, 2 * roots_.size());
    }
    roots_.emplace_back(root);
}

} // namespace ZDekPrivate
