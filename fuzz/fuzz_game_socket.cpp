// The collaboration socket's handling of received events: any event name and arguments, in
// the menu scene and in the game scene, without a connection. Nothing may crash, an event adds
// at most one member, and the record of sent events stays bounded.

#include "FuzzInput.h"

#include "collab/GameSocket.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/JsonText.h"
#include "engine/SceneManager.h"
#include "engine/Singleton.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

GameSocket* Socket() {
    static bool ready = [] {
        engine::Application::SetPersistentDataPath(std::filesystem::temp_directory_path() / "velmora-fuzz-game-socket");
        std::filesystem::create_directories(engine::Application::persistentDataPath());
        engine::SceneManager::RegisterScene("LevelMap", [] {});
        engine::SceneManager::RegisterScene("GameScene", [] {});
        return true;
    }();
    (void)ready;
    return engine::Singleton<GameSocket>::Instance();
}

}  // namespace

// Input: one byte choosing the scene, then JSON text [name, args...].
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    GameSocket* socket = Socket();
    const char* scene = data[0] & 1 ? "GameScene" : "LevelMap";
    if (engine::SceneManager::GetActiveScene().name != scene) {
        engine::SceneManager::LoadScene(scene);
        engine::Engine::Frame();
    }
    auto packet = engine::ParseJsonText<nlohmann::ordered_json>(fuzz::Text(data + 1, size - 1));
    if (!packet.is_array() || packet.empty() || !packet[0].is_string()) return 0;
    const std::string name = packet[0].get<std::string>();
    packet.erase(packet.begin());
    const std::size_t members = socket->GetSavedUserJsonList().size();
    socket->HandleEvent(name, packet);
    FUZZ_CHECK(socket->GetSavedUserJsonList().size() <= members + 1);
    FUZZ_CHECK(socket->sentEvents.size() <= GameSocket::kMaxSentRecords);
    engine::Engine::Frame();  // a scene load it asked for
    socket->StopAllCoroutines();  // each input on its own: no wait of an earlier one is left
    return 0;
}
