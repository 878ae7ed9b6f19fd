#include "platform/FileTypeNames.h"

#include "platform/SharedLibrary.h"

#include <gio/gio.h>

#include <string_view>

namespace qorv {

namespace {

struct TContentTypeFunctions {
    decltype(&g_content_type_guess) Guess;
    decltype(&g_content_type_get_description) Describe;
    decltype(&g_free) Free;
};

// GIO's content-type functions, looked up once; null when GIO or any of them is missing.
const TContentTypeFunctions* ContentTypeFunctions() {
    static const TContentTypeFunctions functions{QORV_LIBRARY_FUNCTION(GioLibrary(), g_content_type_guess),
                                                 QORV_LIBRARY_FUNCTION(GioLibrary(), g_content_type_get_description),
                                                 QORV_LIBRARY_FUNCTION(GioLibrary(), g_free)};
    static const bool complete = [] {
        // GIO sets its MIME folders on the first description asked for, and drops the tables the first guess
        // built to build them anew, without freeing them (104 bytes, once). Set first, they are built once.
        if (const auto setMimeFolders = QORV_LIBRARY_FUNCTION(GioLibrary(), g_content_type_get_mime_dirs))
            setMimeFolders();
        return functions.Guess && functions.Describe && functions.Free;
    }();
    return complete ? &functions : nullptr;
}

} // namespace

std::string ShellTypeNameOf(const std::string& path) {
    std::string result;
    if (const TContentTypeFunctions* gio = ContentTypeFunctions()) {
        gboolean uncertain = FALSE;
        gchar* type = gio->Guess(path.c_str(), nullptr, 0, &uncertain);
        // An unknown name comes back as an uncertain "application/octet-stream" described as "unknown"; the
        // caller's fall-backs say more.
        if (type && !uncertain && std::string_view(type) != "application/octet-stream") {
            gchar* description = gio->Describe(type);
            // A type that shared-mime-info knows without a comment is described by a text GIO makes up around
            // the type's name ("application/vnd.ms-word.document.macroEnabled.12 type", translated): that says
            // nothing the fall-backs do not, so it counts as no description.
            if (description && std::string_view(description).find(type) == std::string_view::npos) result = description;
            gio->Free(description);
        }
        gio->Free(type);
    }
    return result;
}

} // namespace qorv
