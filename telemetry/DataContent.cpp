/*
 * Converts a pixel event to its stored text and back. ToDataText assembles the text by hand to
 * keep its exact spacing, while FromDataText accepts any JSON object with the four members as
 * strings, whatever their order or spacing.
 */
#include "telemetry/DataContent.h"

#include "telemetry/JsonQuote.h"

#include <charconv>

std::string DataContent::ToDataText() const {
    std::string out;
    out.reserve(64 + Event.size() + Category.size() + Label.size());
    out += "{\"Event\" : ";
    AppendJsonQuoted(out, Event);
    out += ", \"TouchEvent\" : \"";
    out += std::to_string(TouchEvent);
    out += "\", \"Category\" : ";
    AppendJsonQuoted(out, Category);
    out += ", \"Label\" : ";
    AppendJsonQuoted(out, Label);
    out += '}';
    return out;
}

nlohmann::ordered_json DataContent::ToJSON() const {
    return {{"Event", Event}, {"TouchEvent", std::to_string(TouchEvent)}, {"Category", Category}, {"Label", Label}};
}

std::optional<DataContent> DataContent::FromDataText(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the next check.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto text_of = [&j](const char* key) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto event = text_of("Event"), touch = text_of("TouchEvent"), category = text_of("Category"), label = text_of("Label");
    if (!event || !touch || !category || !label) return std::nullopt;
    DataContent d{*event, 0, *category, *label};
    auto [end, ec] = std::from_chars(touch->data(), touch->data() + touch->size(), d.TouchEvent);
    // The whole text must be a number in int range: "4" gives 4, while "4x", an empty text or an
    // overflow gives none.
    if (ec != std::errc() || end != touch->data() + touch->size()) return std::nullopt;
    return d;
}
