// A process-wide hook that host libraries report lifecycle events to (registrations and
// unregistrations of resources, hooks and modules), so that tests can observe their order.
#pragma once

using ZTraceHook = void (*)(const char *category, const char *event, const char *detail);

// Installs the hook (null removes it); returns the previous one.
ZTraceHook zSetTraceHook(ZTraceHook hook);
void zTrace(const char *category, const char *event, const char *detail);
