#pragma once

#include <string>

// One row of the question checksums ("stagemap"): the checksum of a cached stage definition.
struct StageChecksumRecord {
    int id = 0;
    std::string question_id;  // the question id as text
    std::string checksum;
};
