#pragma once

#include <string>
#include <vector>

// The checksums of the cached stage definitions in the game database (table "stagemap"): one
// row per question, its id written as text in "question_id".
class StageChecksumTable {
public:
    static inline const std::string TableName = "stagemap";

    struct Row {
        int id = 0;
        std::string question_id;
        std::string checksum;
    };

    static std::vector<Row> GetChecksumByQuestionId(int stageId);
    static void InsertChecksum(int question_id, const std::string& checksum);
    // Sets the checksum of every row of that question.
    static void UpdateChecksumById(int question_id, const std::string& checksum);
};
