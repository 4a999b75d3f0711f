#pragma once

#include <string>
#include <vector>

// The update scripts of the event-log database "PLLog.db", in order; it has had none.
struct PixelLogDBUpdateDetails {
    static inline const std::vector<std::string> PLLogDBUpdateSQLFileNameList = {};
};
