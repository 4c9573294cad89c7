#pragma once

#include "plugin_interfaces.h"

// The application's way to the host's plug-ins: the entry function installs
// the registry, screens look a facility up by its interface. Tests install
// a registry of fakes.
class PlatformPlugins {
public:
    PlatformPlugins() = delete;

    static void install(PluginRegistry *registry);
    static PluginRegistry *registry();

    // Null when no registry is installed or the facility was not registered.
    template<typename T> static T *get()
    {
        PluginRegistry *r = registry();
        return r ? r->get<T>() : nullptr;
    }
};
