#pragma once

// A play started from a chapter page: the page's question buttons, and a program placed as
// blocks in the game scene, run and won until the result panel shows.

#include "SelectionFixture.h"

#include "collab/MultiplayerManager.h"
#include "core/StageMapManager.h"
#include "editor/CommandManager.h"
#include "model/CommandNotation.h"
#include "progression/LevelMapManager.h"
#include "progression/ResultPanel.h"
#include "progression/StageResult.h"
#include "scenes/EditingCanvasBuilder.h"

#include <string>

namespace selection_test {

class ChapterPagePlayTest : public SelectionTest {
protected:
    // The shown button of a question on the chapter pages, or null.
    LevelStageObject* Question(int id) const {
        if (!LevelMapManager::instance) return nullptr;
        for (EntireStageObject* page : LevelMapManager::instance->Chapters())
            for (LevelStageObject* b : page->StageButtons())
                if (b->gameObject()->activeSelf() && b->stageId == id) return b;
        return nullptr;
    }
    bool PagesUp() const {
        return PumpUntil([&] { return ActiveScene() == "StageMap" && Question(1001) != nullptr; });
    }

    // Waits for the stage, places the program as blocks, runs it and waits for the result panel.
    void PlayAndWin(const std::string& program) {
        ASSERT_TRUE(PumpUntil([] { return ActiveScene() == "GameScene"; }, 5));
        ASSERT_TRUE(PumpUntil([] { return StageMapManager::instance && StageMapManager::instance->IsStageReady(); }));
        CommandNotationResult parsed = ParseCommandNotation(program);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        CommandManager* manager = CommandManager::instance;
        for (const AnswerJSON& block : parsed.commands)
            engine::GameObject::Instantiate(EditingCanvasBuilder::BlockTemplate(block.GetCommandActions()),
                                            manager->mainPanel.get());
        manager->FixCommandsPosition();
        manager->RecountAllPanels();
        MultiplayerManager::instance->SetCorrectStartButton();
        engine::Engine::Frame();
        Tap(engine::GameObject::Find("RunButtonSingle"));
        ASSERT_TRUE(PumpUntil([] {
            ResultPanel* panel = StageResult::instance ? StageResult::instance->resultPanel.get() : nullptr;
            return panel && panel->pointerLight && panel->pointerLight->activeInHierarchy();
        }, 60)) << "won and the result shown";
    }
};

}  // namespace selection_test
