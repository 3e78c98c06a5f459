// The plug-in's exported functions. Each hands its call to the plug-in object;
// no exception ever crosses into the host, it becomes the call's documented result.
#include <cstring>
#include <exception>
#include <type_traits>

#include "drv/plugin_instance.h"
#include "platform/short_string.h"
#include "vezezu_do/vezezu_do.h"

#define VZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <typename F, typename R>
R guarded(R failed, F&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return failed;
    }
}

template <typename F>
void guarded(F&& work) noexcept {
    try {
        work();
    } catch (...) {
    }
}

vz::Plugin& plugin() { return vz::pluginInstance(); }

}  // namespace

VZ_EXPORT void Query_Printer(void* record) {
    guarded([&] { plugin().queryPrinter(static_cast<uint8_t*>(record)); });
}

VZ_EXPORT void Plugin_Load_Profile(void);

VZ_EXPORT void Initialize_Plugin(void) {
    guarded([&] { plugin().initialize(reinterpret_cast<uintptr_t>(&Plugin_Load_Profile)); });
}

VZ_EXPORT void Finalize_Plugin(void) {
    guarded([&] { plugin().finalize(); });
}

VZ_EXPORT void Plugin_Load_Profile(void) {
    guarded([&] { plugin().loadProfile(); });
}

VZ_EXPORT void Plugin_Free_Profile(void) {
    guarded([&] { plugin().freeProfile(); });
}

VZ_EXPORT int32_t Choose_Plugin_Data(int32_t code) {
    return guarded(int32_t(0), [&] { return int32_t(plugin().chooseData(code)); });
}

VZ_EXPORT void Set_Plugin_Data(const void* block, int32_t count) {
    guarded([&] { plugin().setData(static_cast<const uint8_t*>(block), count); });
}

VZ_EXPORT int32_t Get_Plugin_Data(void* block) {
    return guarded(int32_t(vz::DriverState::kBlockSize),
                   [&] { return plugin().getData(static_cast<uint8_t*>(block)); });
}

VZ_EXPORT bool Set_Plugin_Datatype(int32_t code, const uint8_t* value) {
    return guarded(false, [&] { return plugin().setDatatype(code, vz::fromShortString(value)); });
}

VZ_EXPORT void Get_Plugin_Datatype(int32_t code, uint8_t* value) {
    if (value == nullptr) return;
    value[0] = 0;
    guarded([&] { vz::writeShortString(value, VZ_SHORT_STRING_SIZE, plugin().getDatatype(code)); });
}

VZ_EXPORT void Get_GMA_Desc(int32_t, uint8_t* buffer) {
    guarded([&] { plugin().getGmaDesc(buffer); });
}

VZ_EXPORT void* Get_Plugin_Settings(void* record) {
    return guarded(static_cast<void*>(nullptr), [&] {
        return const_cast<void*>(static_cast<const void*>(plugin().getSettings(static_cast<uint8_t*>(record))));
    });
}

VZ_EXPORT int32_t Force_InkColor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

VZ_EXPORT int32_t Plugin_CustomEvent(int32_t, int32_t) { return 0; }

// The exports keep the signatures of the public header.
static_assert(std::is_same_v<decltype(&Query_Printer), VzQueryPrinterFn>);
static_assert(std::is_same_v<decltype(&Initialize_Plugin), VzInitializePluginFn>);
static_assert(std::is_same_v<decltype(&Finalize_Plugin), VzFinalizePluginFn>);
static_assert(std::is_same_v<decltype(&Plugin_Load_Profile), VzPluginLoadProfileFn>);
static_assert(std::is_same_v<decltype(&Plugin_Free_Profile), VzPluginFreeProfileFn>);
static_assert(std::is_same_v<decltype(&Choose_Plugin_Data), VzChoosePluginDataFn>);
static_assert(std::is_same_v<decltype(&Set_Plugin_Data), VzSetPluginDataFn>);
static_assert(std::is_same_v<decltype(&Get_Plugin_Data), VzGetPluginDataFn>);
static_assert(std::is_same_v<decltype(&Set_Plugin_Datatype), VzSetPluginDatatypeFn>);
static_assert(std::is_same_v<decltype(&Get_Plugin_Datatype), VzGetPluginDatatypeFn>);
static_assert(std::is_same_v<decltype(&Get_GMA_Desc), VzGetGmaDescFn>);
static_assert(std::is_same_v<decltype(&Get_Plugin_Settings), VzGetPluginSettingsFn>);
static_assert(std::is_same_v<decltype(&Force_InkColor), VzForceInkColorFn>);
static_assert(std::is_same_v<decltype(&Plugin_CustomEvent), VzPluginCustomEventFn>);
