/*
 * Holds the single registry pointer behind every lookup; install replaces it without taking
 * ownership.
 */
#include "platform_plugins.h"

namespace {
PluginRegistry *installed = nullptr;
}

void PlatformPlugins::install(PluginRegistry *registry)
{
    installed = registry;
}

PluginRegistry *PlatformPlugins::registry()
{
    return installed;
}
