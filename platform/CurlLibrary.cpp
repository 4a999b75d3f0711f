/*
 * Fills a table of function pointers from libcurl at run time and sets the library up, so that
 * callers reach curl through the table and not through link-time symbols. Get hands LoadOnce the
 * library name and a function that binds the entries and then initialises curl.
 */
#include "platform/CurlLibrary.h"

#include "platform/SharedLibrary.h"

namespace platform {

const CurlLibrary* CurlLibrary::Get(std::string* why) {
    return LoadOnce<CurlLibrary>(
        "libcurl.so.4",
        [](SharedLibrary& lib, CurlLibrary& a, std::string& failure) {
            // The chain stops at the first name that cannot be bound, so a partly filled table is
            // not reported as usable.
            if (!(lib.Bind(a.global_init, "curl_global_init") && lib.Bind(a.multi_init, "curl_multi_init") &&
                  lib.Bind(a.multi_cleanup, "curl_multi_cleanup") && lib.Bind(a.multi_add_handle, "curl_multi_add_handle") &&
                  lib.Bind(a.multi_remove_handle, "curl_multi_remove_handle") &&
                  lib.Bind(a.multi_perform, "curl_multi_perform") && lib.Bind(a.multi_info_read, "curl_multi_info_read") &&
                  lib.Bind(a.easy_init, "curl_easy_init") && lib.Bind(a.easy_cleanup, "curl_easy_cleanup") &&
                  lib.Bind(a.easy_setopt, "curl_easy_setopt") && lib.Bind(a.easy_getinfo, "curl_easy_getinfo") &&
                  lib.Bind(a.easy_strerror, "curl_easy_strerror") && lib.Bind(a.easy_escape, "curl_easy_escape") &&
                  lib.Bind(a.free, "curl_free") && lib.Bind(a.slist_append, "curl_slist_append") &&
                  lib.Bind(a.slist_free_all, "curl_slist_free_all") && lib.Bind(a.url, "curl_url") &&
                  lib.Bind(a.url_cleanup, "curl_url_cleanup") && lib.Bind(a.url_get, "curl_url_get") &&
                  lib.Bind(a.url_set, "curl_url_set")))
                return false;
            // This has to come after the binding, since it is called through the table, and before
            // any other curl call.
            if (a.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) return true;
            failure = "libcurl could not be set up";
            return false;
        },
        why);
}

}  // namespace platform
