#pragma once

#include <string>
#include <utility>
#include <vector>

namespace server {

// The tables of a store as one description both databases are made from: numbered versions of
// steps, each version applied once, in order, and recorded in the database.
struct StoreColumn {
    enum class Type {
        Key,      // the row's own 64-bit id, given by the database when none is inserted
        Integer,  // a 64-bit whole number
        Text,
    };
    std::string name;
    Type type = Type::Integer;
    std::string constraints;  // e.g. "NOT NULL DEFAULT ''" or "REFERENCES accounts(id)"
};

struct StoreStep {
    enum class Kind { CreateTable, AddColumn, CreateIndex };
    Kind kind = Kind::CreateTable;
    std::string table;
    std::vector<StoreColumn> columns;  // CreateTable: all of them; AddColumn: the one added
    std::string tableConstraints;      // CreateTable: e.g. "UNIQUE(a, b)"
    std::string index;                 // CreateIndex: its name
    std::string indexColumns;          // CreateIndex: e.g. "account_id, state"
    bool unique = false;               // CreateIndex
    std::string where;                 // CreateIndex: a partial index's condition

    static StoreStep Table(std::string table, std::vector<StoreColumn> columns, std::string constraints = "") {
        StoreStep s;
        s.kind = Kind::CreateTable;
        s.table = std::move(table);
        s.columns = std::move(columns);
        s.tableConstraints = std::move(constraints);
        return s;
    }
    static StoreStep Column(std::string table, StoreColumn column) {
        StoreStep s;
        s.kind = Kind::AddColumn;
        s.table = std::move(table);
        s.columns = {std::move(column)};
        return s;
    }
    static StoreStep Index(std::string index, std::string table, std::string columns, bool unique = false, std::string where = "") {
        StoreStep s;
        s.kind = Kind::CreateIndex;
        s.index = std::move(index);
        s.table = std::move(table);
        s.indexColumns = std::move(columns);
        s.unique = unique;
        s.where = std::move(where);
        return s;
    }
};

struct StoreSchema {
    std::string name;  // its version is recorded under this name
    // Version N is steps[N - 1]; a released version is never changed, only followed.
    std::vector<std::vector<StoreStep>> versions;

    int newest() const { return static_cast<int>(versions.size()); }
};

// The statement a step is, in SQLite's or PostgreSQL's words.
std::string RenderStep(const StoreStep& step, bool postgres);

}  // namespace server
