/*
 * Fills every function pointer of LibVlcApi by name from a loaded libvlc, through the same list
 * macro that declares the fields.
 */
#include "stream/LibVlcApi.h"
#include "messages/Messages.h"

#include "messages/UserError.h"
#include "platform/LibVlcLoader.h"

LibVlcApi LibVlcApi::bind(void* library) {
    LibVlcApi api;
    const auto lookUp = [library](auto& function, const char* name) {
        void* address = LibVlcLoader::symbol(library, name);
        if (!address) throw UserError(Messages::procedureNotFound(name));
        // decltype of the field gives its pointer type, so each address takes libvlc's own
        // prototype.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
    };
#define BFDESKCAST_LOOK_UP(name) lookUp(api.name, #name);
    BFDESKCAST_LIBVLC_FUNCTIONS(BFDESKCAST_LOOK_UP)
#undef BFDESKCAST_LOOK_UP
    return api;
}
