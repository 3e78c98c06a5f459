/*
 * Reads the display's ICC profile from the X server in two round trips: one turns the property
 * name into an atom, the other fetches that property from the first screen's root window. A step
 * that fails or finds nothing ends in nullopt.
 */
#include "ui/x11_display_profile.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vz {

std::optional<std::vector<uint8_t>> X11DisplayProfile::displayProfile() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0) return std::nullopt;
    const char* atomName = "_ICC_PROFILE";
    // The 1 means "only if it exists": the server answers XCB_ATOM_NONE instead of creating the
    // name. xcb replies are allocated with malloc, hence std::free as the deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(atomName)), atomName),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
    // Up to 64 MiB, in 32-bit units.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screens.data->root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY,
                                                0, 16 * 1024 * 1024),
                               nullptr),
        &std::free);
    // A property that is not set still gets a reply, with format 0; a profile is stored as 8-bit
    // items.
    if (!property || property->format != 8) return std::nullopt;
    const int length = xcb_get_property_value_length(property.get());
    if (length <= 0) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(property.get()));
    // Copied because the bytes belong to the reply, which is freed on return.
    return std::vector<uint8_t>(bytes, bytes + length);
}

}  // namespace vz
