#pragma once

// One request to the API as the endpoints read it (inside the server only: it shows cpp-httplib).

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace server {

struct ApiCall {
    const httplib::Request& request;
    nlohmann::ordered_json json;  // the body's object for JSON endpoints, else null

    // A form or query field, else a member of the JSON body read as text; nullopt when absent.
    std::optional<std::string> Field(const std::string& name) const {
        if (request.has_param(name)) return request.get_param_value(name);
        if (json.is_object()) {
            auto it = json.find(name);
            if (it != json.end()) {
                if (it->is_string()) return it->get<std::string>();
                if (it->is_number() || it->is_boolean()) return it->dump();
            }
        }
        return std::nullopt;
    }
    std::string Text(const std::string& name) const { return Field(name).value_or(""); }
};

}  // namespace server
