/*
 * Passes trace events to one process-wide hook, swapped atomically; with none set, events are
 * dropped.
 */
#include "ze/ztrace.h"

#include <atomic>

namespace {
std::atomic<ZTraceHook> traceHook{nullptr};
}

ZTraceHook zSetTraceHook(ZTraceHook hook) { return traceHook.exchange(hook); }

void zTrace(const char *category, const char *event, const char *detail) {
    if (ZTraceHook hook = traceHook.load()) hook(category, event, detail);
}
