#pragma once

// Builds real command panels for tests: a CommandManager with its three panel objects, and
// blocks made of the editor's own components, copied from one model template per command the
// way the game copies its model blocks. Programs are written in the command notation
// (model/CommandNotation.h), e.g. "F,TL,LP_L2(F,C),IF_Cs(J),F1".

#include "model/CommandNotation.h"
#include "editor/ActionBlocksAnswer.h"
#include "editor/CommandManager.h"
#include "editor/IfActionBlock.h"
#include "editor/LoopActionBlock.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

#include <vector>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

class ProgramBuilder {
public:
    // A manager named "CommandManager" and the panels "MainCommandsParent",
    // "FunctionOneCommandsParent", "FunctionTwoCommandsParent"; the main panel is the open one.
    ProgramBuilder() {
        engine::GameObject* holder = engine::GameObject::Create("CommandManager");
        manager_ = holder->AddComponent<CommandManager>();
        manager_->mainPanel = engine::GameObject::Create("MainCommandsParent");
        manager_->functionOne = engine::GameObject::Create("FunctionOneCommandsParent");
        manager_->functionTwo = engine::GameObject::Create("FunctionTwoCommandsParent");
        manager_->currentMainPanel = manager_->mainPanel;
    }

    CommandManager& manager() const { return *manager_; }
    engine::GameObject* panel(Panel which) const { return manager_->GetPanel(which); }

    // Appends the program written in notation to a panel; a notation error fails the test case.
    engine::GameObject* Build(Panel which, std::string_view notation) {
        return BuildInto(panel(which), notation);
    }

    // Appends the program to any block list (a panel or a Loop's or If's child container).
    engine::GameObject* BuildInto(engine::GameObject* list, std::string_view notation) {
        CommandNotationResult parsed = ParseCommandNotation(notation);
        if (!parsed.ok()) throw std::invalid_argument("bad program \"" + std::string(notation) + "\": " + parsed.error);
        for (const AnswerJSON& block : parsed.commands) Add(list, block);
        return list;
    }

    // One block copied from its model, appended to list; loop count and condition as given.
    engine::GameObject* MakeBlock(engine::GameObject* list, CommandActions command, int loopCount = 1,
                                  int ifCondition = 1) {
        engine::GameObject* block = engine::GameObject::Instantiate(Model(command), list);
        if (auto* loop = block->GetComponent<LoopActionBlock>()) loop->loopCount = loopCount;
        if (auto* test = block->GetComponent<IfActionBlock>()) test->ifConditionEnum = ifCondition;
        return block;
    }

    // The block at a path of 0-based indices: {2} is the third block of the list, {2, 0} the
    // first block inside it.
    static engine::GameObject* BlockAt(const engine::GameObject* list, const std::vector<int>& path) {
        const engine::GameObject* current = list;
        engine::GameObject* block = nullptr;
        for (int index : path) {
            auto blocks = CommandManager::GetBlocks(current);
            if (index < 0 || index >= static_cast<int>(blocks.size())) return nullptr;
            block = blocks[index]->gameObject();
            current = CommandManager::GetChildList(block);
        }
        return block;
    }
    engine::GameObject* BlockAt(Panel which, const std::vector<int>& path) const {
        return BlockAt(panel(which), path);
    }

    // The model block of a command: a template like those the scene keeps hidden.
    engine::GameObject* Model(CommandActions command) {
        auto it = models_.find(command);
        if (it != models_.end() && it->second) return it->second.get();
        engine::GameObject* model = engine::GameObject::CreateTemplate(ModelName(command));
        auto* answer = model->AddComponent<ActionBlocksAnswer>();
        answer->commandAction = command;
        answer->line = engine::GameObject::Create("Line", model);
        answer->arrowHighlight = engine::GameObject::Create("ArrowHighlight", model);
        engine::GameObject* tubeHolder = engine::GameObject::Create("TubeLockParent", model);
        tubeHolder->SetActive(false);
        answer->tubeLock = engine::GameObject::Create("TubeLock", tubeHolder);
        answer->tubeLock->rect.sizeDelta = {140, 96};
        if (command == CommandActions::Loop) {
            auto* loop = model->AddComponent<LoopActionBlock>();
            loop->loopItems = engine::GameObject::Create("LoopItems", model);
            loop->loopChildParent = engine::GameObject::Create("LoopChildParent", loop->loopItems.get());
            loop->bottomLine = engine::GameObject::Create("LoopBottomLine", model);
            loop->loopNumberLock = engine::GameObject::Create("LoopNumberLock", loop->loopItems.get());
            loop->loopNumberLock->SetActive(false);
        } else if (command == CommandActions::If) {
            auto* test = model->AddComponent<IfActionBlock>();
            test->ifItems = engine::GameObject::Create("IfItems", model);
            test->ifChildParent = engine::GameObject::Create("IfChildParent", test->ifItems.get());
            test->bottomLine = engine::GameObject::Create("IfBottomLine", model);
            test->ifConditionLock = engine::GameObject::Create("IfConditionLock", test->ifItems.get());
            test->ifConditionLock->SetActive(false);
        }
        models_[command] = model;
        return model;
    }

private:
    static std::string ModelName(CommandActions command) {
        return "CommandBlock" + std::to_string(static_cast<int>(command));
    }

    void Add(engine::GameObject* list, const AnswerJSON& answer) {
        engine::GameObject* block = MakeBlock(list, answer.GetCommandActions(), answer.count, answer.condition);
        if (engine::GameObject* inner = CommandManager::GetChildList(block))
            for (const AnswerJSON& child : answer.child) Add(inner, child);
    }

    CommandManager* manager_ = nullptr;
    std::map<CommandActions, engine::Ref<engine::GameObject>> models_;
};
