/*
 * Turns an event's JSON payload into a typed record, or into no record plus a reason, and turns
 * some records back into JSON. A Read starts from a default record, passes its members by
 * reference through one Reader, and ends with Result, which hands the record over if nothing
 * failed. Nested records and lists go through their own Read, and each level puts its name before
 * the reason from below. The first failure sticks, so the order of calls in a Read decides which
 * wrong member is reported.
 */
#include "collab/GameSocketRecords.h"

#include <cmath>
#include <limits>

using nlohmann::ordered_json;

namespace {

// Reads the members of one payload object; the first member of the wrong type stops it.
class Reader {
public:
    // Keeps a reference to j, so the payload must outlive the Reader. A payload that is not an
    // object fails here, and the member calls that follow then do nothing.
    Reader(const ordered_json& j, std::string* why, const char* record) : j_(j), why_(why), record_(record) {
        if (!j_.is_object()) Fail("is not an object");
    }
    bool ok() const { return ok_; }

    // Leaves out untouched when the member is absent, null or wrong. 7 and 7.0 both give 7, while
    // 7.5, "7" and 3000000000 fail the record.
    void Int(const char* key, int& out) {
        const ordered_json* v = Find(key);
        if (!v) return;
        if (v->is_number_integer()) {
            // Unsigned values are read as unsigned first: 18446744073709551615 taken as a signed
            // 64-bit number would become -1 and pass the range check below.
            const auto n = v->is_number_unsigned() ? static_cast<long double>(v->get<std::uint64_t>())
                                                   : static_cast<long double>(v->get<std::int64_t>());
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return Fail(std::string(key) + " is out of range");
            out = static_cast<int>(n);
        } else if (v->is_number_float()) {
            const double d = v->get<double>();
            // The range is tested before the cast, because converting a double that does not fit
            // an int is undefined behaviour.
            if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
                d > std::numeric_limits<int>::max())
                return Fail(std::string(key) + " is not a whole number");
            out = static_cast<int>(d);
        } else {
            Fail(std::string(key) + " is not a number");
        }
    }
    void Text(const char* key, std::string& out) {
        const ordered_json* v = Find(key);
        if (!v) return;
        if (!v->is_string()) return Fail(std::string(key) + " is not a text");
        out = v->get<std::string>();
    }
    void Bool(const char* key, bool& out) {
        const ordered_json* v = Find(key);
        if (!v) return;
        if (!v->is_boolean()) return Fail(std::string(key) + " is not a boolean");
        out = v->get<bool>();
    }
    template <class T>
    void Record(const char* key, T& out) {
        const ordered_json* v = Find(key);
        if (!v) return;
        std::string inner;
        // The nested reason is collected apart and then prefixed, giving for example
        // "AskToJoinRoom questionDetails: QuestionDetails mapName is not a text".
        auto read = T::Read(*v, &inner);
        if (!read) return Fail(std::string(key) + ": " + inner);
        out = std::move(*read);
    }
    // A list whose entries each go through readEntry(entry, out, why).
    template <class T, class F>
    void List(const char* key, std::vector<T>& out, F readEntry) {
        const ordered_json* v = Find(key);
        if (!v) return;
        if (!v->is_array()) return Fail(std::string(key) + " is not a list");
        // Tested before reserve, so an oversized list costs neither the allocation nor the reading
        // of its entries.
        if (v->size() > kMaxPayloadListEntries) return Fail(std::string(key) + " has too many entries");
        out.clear();
        out.reserve(v->size());
        for (const ordered_json& entry : *v) {
            std::string inner;
            std::optional<T> item = readEntry(entry, &inner);
            // out holds the entries read so far, so its size is the index of the bad one: after
            // two good entries the text says [2]. Those two do not reach the caller, since Result
            // then returns nothing.
            if (!item) return Fail(std::string(key) + "[" + std::to_string(out.size()) + "] " + inner);
            out.push_back(std::move(*item));
        }
    }
    template <class T>
    void Records(const char* key, std::vector<T>& out) {
        List(key, out, [](const ordered_json& e, std::string* why) { return T::Read(e, why); });
    }
    void Ints(const char* key, std::vector<int>& out) {
        List(key, out, [](const ordered_json& e, std::string* why) -> std::optional<int> {
            // Int looks members up by key, so the bare entry is wrapped in a one-member object to
            // get the same number rules. A null entry therefore counts as absent and reads as 0.
            ordered_json wrapper{{"n", e}};
            int n = 0;
            Reader r(wrapper, why, "");
            r.Int("n", n);
            if (!r.ok()) return std::nullopt;
            return n;
        });
    }
    void Texts(const char* key, std::vector<std::string>& out) {
        List(key, out, [](const ordered_json& e, std::string* why) -> std::optional<std::string> {
            // Entries are tested directly, not through Find, so a null entry fails the list here,
            // unlike in Ints.
            if (!e.is_string()) {
                if (why) *why = "is not a text";
                return std::nullopt;
            }
            return e.get<std::string>();
        });
    }

    template <class T>
    std::optional<T> Result(T value) const {
        // The value was filled from outside the Reader and may be half read after a failure; this
        // check keeps it from getting out.
        if (!ok_) return std::nullopt;
        return value;
    }

private:
    const ordered_json* Find(const char* key) {
        if (!ok_) return nullptr;
        auto it = j_.find(key);
        // An explicit null is treated like a missing member, so the record keeps its default.
        if (it == j_.end() || it->is_null()) return nullptr;
        return &*it;
    }
    void Fail(const std::string& what) {
        if (!ok_) return;
        ok_ = false;
        // The caller may pass no why. An empty record name, as Ints uses, adds no prefix, so its
        // reason starts with the member: "n is not a number".
        if (why_) *why_ = (*record_ ? std::string(record_) + " " : std::string()) + what;
    }
    const ordered_json& j_;
    std::string* why_;
    const char* record_;
    bool ok_ = true;
};

}  // namespace

std::optional<UserJSON> UserJSON::Read(const ordered_json& j, std::string* why) {
    UserJSON v;
    Reader r(j, why, "UserJSON");
    r.Int("id", v.id);
    r.Text("name", v.name);
    r.Bool("isHost", v.isHost);
    r.Int("playerNum", v.playerNum);
    return r.Result(std::move(v));
}

std::optional<JoinRoomJSON> JoinRoomJSON::Read(const ordered_json& j, std::string* why) {
    JoinRoomJSON v;
    Reader r(j, why, "JoinRoomJSON");
    // total is taken as sent and not compared with the length of userList.
    r.Int("total", v.total);
    r.Int("question_id", v.question_id);
    r.Records("userList", v.userList);
    return r.Result(std::move(v));
}

std::optional<QuestionDetails> QuestionDetails::Read(const ordered_json& j, std::string* why) {
    QuestionDetails v;
    Reader r(j, why, "QuestionDetails");
    r.Text("mapName", v.mapName);
    r.Text("levelName", v.levelName);
    // The count must arrive as text: "4" is accepted, the number 4 fails the record.
    r.Text("totalPlayer", v.totalPlayer);
    r.Text("thumbnail", v.thumbnail);
    return r.Result(std::move(v));
}

std::optional<AskToJoinRoom> AskToJoinRoom::Read(const ordered_json& j, std::string* why) {
    AskToJoinRoom v;
    Reader r(j, why, "AskToJoinRoom");
    r.Text("groupId", v.groupId);
    r.Text("teacherDisplayName", v.teacherDisplayName);
    r.Record("questionDetails", v.questionDetails);
    r.Texts("mission", v.mission);
    r.Text("status", v.status);
    return r.Result(std::move(v));
}

std::optional<UsersInRoomJson> UsersInRoomJson::Read(const ordered_json& j, std::string* why) {
    UsersInRoomJson v;
    Reader r(j, why, "UsersInRoomJson");
    r.Int("amsID", v.amsID);
    r.Text("name", v.name);
    r.Text("gender", v.gender);
    // Also text: a JSON boolean here fails the entry, and with it the whole playerList.
    r.Text("online", v.online);
    r.Text("role", v.role);
    return r.Result(std::move(v));
}

std::optional<RoomInfoJson> RoomInfoJson::Read(const ordered_json& j, std::string* why) {
    RoomInfoJson v;
    Reader r(j, why, "RoomInfoJson");
    r.Text("map", v.map);
    r.Text("level", v.level);
    return r.Result(std::move(v));
}

std::optional<RoomDetailsJson> RoomDetailsJson::Read(const ordered_json& j, std::string* why) {
    RoomDetailsJson v;
    Reader r(j, why, "RoomDetailsJson");
    r.Text("roomID", v.roomID);
    r.Record("roomInfo", v.roomInfo);
    r.Text("roomStatus", v.roomStatus);
    r.Int("roomNum", v.roomNum);
    r.Records("playerList", v.playerList);
    r.Int("questionID", v.questionID);
    r.Int("missionNum", v.missionNum);
    return r.Result(std::move(v));
}

std::optional<UserReadyList> UserReadyList::Read(const ordered_json& j, std::string* why) {
    UserReadyList v;
    Reader r(j, why, "UserReadyList");
    // Ids stay in the order sent, duplicates included.
    r.Ints("playerList", v.playerList);
    return r.Result(std::move(v));
}

std::optional<OnlinePlayerList> OnlinePlayerList::Read(const ordered_json& j, std::string* why) {
    OnlinePlayerList v;
    Reader r(j, why, "OnlinePlayerList");
    r.Ints("playerList", v.playerList);
    return r.Result(std::move(v));
}

// The library finds these to_json overloads by argument type, so they must stay in the namespace
// of their records. The keys must match those in Read for the output to be readable again.
void to_json(ordered_json& j, const UserJSON& v) {
    j = ordered_json{{"id", v.id}, {"name", v.name}, {"isHost", v.isHost}, {"playerNum", v.playerNum}};
}
void to_json(ordered_json& j, const QuestionDetails& v) {
    j = ordered_json{
        {"mapName", v.mapName}, {"levelName", v.levelName}, {"totalPlayer", v.totalPlayer}, {"thumbnail", v.thumbnail}};
}
void to_json(ordered_json& j, const AskToJoinRoom& v) {
    j = ordered_json{{"groupId", v.groupId},
                     {"teacherDisplayName", v.teacherDisplayName},
                     {"questionDetails", v.questionDetails},
                     {"mission", v.mission},
                     {"status", v.status}};
}
void to_json(ordered_json& j, const UsersInRoomJson& v) {
    j = ordered_json{{"amsID", v.amsID}, {"name", v.name}, {"gender", v.gender}, {"online", v.online}, {"role", v.role}};
}
void to_json(ordered_json& j, const RoomInfoJson& v) { j = ordered_json{{"map", v.map}, {"level", v.level}}; }
void to_json(ordered_json& j, const RoomDetailsJson& v) {
    // roomInfo and the playerList entries are converted by their own overloads above. ordered_json
    // keeps the members in the order written here.
    j = ordered_json{{"roomID", v.roomID},         {"roomInfo", v.roomInfo},     {"roomStatus", v.roomStatus},
                     {"roomNum", v.roomNum},       {"playerList", v.playerList}, {"questionID", v.questionID},
                     {"missionNum", v.missionNum}};
}
