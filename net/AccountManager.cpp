#include "net/AccountManager.h"

#include "config/GameDataConstant.h"
#include "engine/Preferences.h"

using engine::Preferences;

int AccountManager::PlayerNumber() const { return Preferences::GetInt(GameDataConstant::PlayerNumberKey, 0); }
void AccountManager::SetPlayerNumber(int value) { Preferences::SetInt(GameDataConstant::PlayerNumberKey, value); }

int AccountManager::UserGender() const { return Preferences::GetInt(GameDataConstant::UserGenderKey, 0); }
void AccountManager::SetUserGender(int value) { Preferences::SetInt(GameDataConstant::UserGenderKey, value); }

std::string AccountManager::RoomId() const { return Preferences::GetString(GameDataConstant::RoomIdKey, "null"); }
void AccountManager::SetRoomId(const std::string& value) { Preferences::SetString(GameDataConstant::RoomIdKey, value); }

int AccountManager::ChosenLevelKey() const { return Preferences::GetInt(GameDataConstant::ChosenLevelKeyKey, -1); }
void AccountManager::SetChosenLevelKey(int value) { Preferences::SetInt(GameDataConstant::ChosenLevelKeyKey, value); }

int AccountManager::ChosenStageId() const { return Preferences::GetInt(GameDataConstant::ChosenStageIdKey, 1); }
void AccountManager::SetChosenStageId(int value) { Preferences::SetInt(GameDataConstant::ChosenStageIdKey, value); }
