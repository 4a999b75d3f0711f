/*
 * Fills a member card from the values passed in, skipping missing scene parts; only the picture's
 * choice reads outside state, the local account.
 */
#include "collab/PlayerInfo.h"

#include "engine/Singleton.h"
#include "net/AccountManager.h"

void PlayerInfo::SetInfo(int id, const std::string& name, bool host, bool showAvatar) {
    playerId = id;
    isHost = host;
    if (playerName) playerName->text = AccountManager::CutDisplayName(name);
    if (avatarFrame) avatarFrame->SetActive(showAvatar);
    if (engine::Image* picture = avatarPicture.get()) {
        auto* account = engine::Singleton<AccountManager>::Instance();
        // With no account, or gender 0, the boy picture is used; any other value gives the girl
        // picture.
        picture->sprite = account && account->UserGender() != 0 ? girlPicture : boyPicture;
        picture->gameObject()->SetActive(showAvatar);
    }
}
