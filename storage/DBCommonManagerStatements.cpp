/*
 * Builds the text of simple SELECT, INSERT and UPDATE statements from a table name and typed lists
 * of column and value pairs; it does not run them. Each builder first merges its three lists into
 * one list of column names and SQL literals through Pieces, then joins that list in the layout its
 * statement needs. Only string values are quoted. Table and column names are copied exactly as
 * given, so callers must pass names that are valid SQL as they stand.
 */
#include "storage/DBCommonManager.h"

namespace {
// "column = value" pieces of the three lists, in the order string, integer, 64-bit integer.
std::vector<std::pair<std::string, std::string>> Pieces(const SqlClauseList<std::string>& s,
                                                        const SqlClauseList<int>& i, const SqlClauseList<int64_t>& l) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [column, value] : s) out.emplace_back(column, DBCommonManager::QuoteSqlString(value));
    for (const auto& [column, value] : i) out.emplace_back(column, std::to_string(value));
    for (const auto& [column, value] : l) out.emplace_back(column, std::to_string(value));
    return out;
}

// Puts the separator only between pieces, so one piece gets none and an empty list gives an empty
// string.
std::string JoinAssignments(const std::vector<std::pair<std::string, std::string>>& pieces, const std::string& separator) {
    std::string out;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (k) out += separator;
        out += pieces[k].first + " = " + pieces[k].second;
    }
    return out;
}
}  // namespace

// Doubles each single quote so that it stays inside the literal instead of ending it: O'Neil
// becomes 'O''Neil', and an empty value becomes ''.
std::string DBCommonManager::QuoteSqlString(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string DBCommonManager::ConstructSimpleSelectAllStatement(const std::string& tableName, const SqlClauseList<std::string>& stringWhere,
                                           const SqlClauseList<int>& intWhere, const SqlClauseList<int64_t>& longWhere) {
    auto where = Pieces(stringWhere, intWhere, longWhere);
    std::string sql = "SELECT * FROM " + tableName;
    if (!where.empty()) sql += " WHERE " + JoinAssignments(where, " AND ");
    return sql + ";";
}

std::string DBCommonManager::ConstructSimpleInsertStatement(const std::string& tableName, const SqlClauseList<std::string>& stringValues,
                                        const SqlClauseList<int>& intValues, const SqlClauseList<int64_t>& longValues) {
    auto values = Pieces(stringValues, intValues, longValues);
    std::string sql = "INSERT INTO " + tableName;
    if (values.empty()) return sql + ";";
    std::string columns, texts;
    // Both texts grow in the same pass, so the nth column lines up with the nth value: name 'Al'
    // and age 7 give (name, age) VALUES ('Al', 7).
    for (size_t k = 0; k < values.size(); ++k) {
        if (k) {
            columns += ", ";
            texts += ", ";
        }
        columns += values[k].first;
        texts += values[k].second;
    }
    return sql + " (" + columns + ") VALUES (" + texts + ");";
}

std::string DBCommonManager::ConstructSimpleUpdateStatement(const std::string& tableName, const SqlClauseList<std::string>& stringValues,
                                        const SqlClauseList<int>& intValues, const SqlClauseList<int64_t>& longValues,
                                        const SqlClauseList<std::string>& stringWhere, const SqlClauseList<int>& intWhere,
                                        const SqlClauseList<int64_t>& longWhere) {
    auto values = Pieces(stringValues, intValues, longValues);
    auto where = Pieces(stringWhere, intWhere, longWhere);
    std::string sql = "UPDATE " + tableName;
    if (!values.empty()) sql += " SET " + JoinAssignments(values, ", ");
    // Without conditions the WHERE part is left out and the statement applies to every row.
    if (!where.empty()) sql += " WHERE " + JoinAssignments(where, " AND ");
    return sql + ";";
}
