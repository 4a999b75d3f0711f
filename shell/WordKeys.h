/*
 * Keeps the word keys in one macro list and expands that list twice, once into named constants and
 * once into an array, so the two cannot drift apart. A new word needs one new row, and both forms
 * pick it up at the next build. The list macro stays defined after the struct, so code that
 * includes this header can expand it again with a macro of its own. Notes inside the list must use
 * the block form: lines joined by a backslash become one line before comments are removed, so a
 * double-slash note would swallow the rows after it.
 */
#pragma once

// Every key the game asks the language tables for. Code names a word through these constants,
// never through a string of its own, so that one list holds every key and a test can find each
// of them in every table. The words of the blocks and If conditions also have their own
// mapping beside the command types (CommandLabelKey, IfConditionLabelKey).

#include <array>

// X(constant, key)
#define VELMORA_WORD_KEYS(X)                                                   \
    /* blocks and If conditions */                                             \
    X(North, "NORTH")                                                          \
    X(South, "SOUTH")                                                          \
    X(West, "WEST")                                                            \
    X(East, "EAST")                                                            \
    X(Forward, "FORWARD")                                                      \
    X(TurnLeft, "TURN_LEFT")                                                   \
    X(TurnRight, "TURN_RIGHT")                                                 \
    X(Jump, "JUMP")                                                            \
    X(Stop, "STOP")                                                            \
    X(Collect, "COLLECT")                                                      \
    X(Loop, "LOOP")                                                            \
    X(If, "IF")                                                                \
    X(GoodCrystal, "GOOD_CRYSTAL")                                             \
    X(CanGoLeft, "CAN_GO_LEFT")                                                \
    X(CanGoRight, "CAN_GO_RIGHT")                                              \
    X(CantGoForward, "CANT_GO_FORWARD")                                        \
    /* the game scene: buttons, pause panel, collaboration */                  \
    X(Move, "MOVE")                                                            \
    X(Run, "RUN")                                                              \
    X(Start, "START")                                                          \
    X(TryAgain, "TRY_AGAIN")                                                   \
    X(Paused, "PAUSED")                                                        \
    X(LeaveTheGameSingle, "LEAVE_THE_GAME_SINGLE")                             \
    X(LeaveTheGame, "LEAVE_THE_GAME")                                          \
    X(Resume, "RESUME")                                                        \
    X(Leave, "LEAVE")                                                          \
    X(WaitingForMembersToJoin, "WAITING_FOR_MEMBERS_TO_JOIN")                  \
    X(ArrangeMyMoves, "ARRANGE_MY_MOVES")                                      \
    X(WaitForNextTurn, "WAIT_FOR_NEXT_TURN")                                   \
    X(GiveSomeHints, "GIVE_SOME_HINTS")                                        \
    X(HelpYourTeammate, "HELP_YOUR_TEAMMATE")                                  \
    X(ReachTheGoal, "REACH_THE_GOAL")                                          \
    X(WaitingForTeammates, "WAITING_FOR_TEAMMATES")                            \
    X(Ready, "READY")                                                          \
    X(Mission, "MISSION")                                                      \
    /* the result panels */                                                    \
    X(Result, "RESULT")                                                        \
    X(MissionCompleted, "MISSION_COMPLETED")                                   \
    X(MissionSuccess, "MISSION_SUCCESS")                                       \
    X(GoodJobEscapePlanet, "GOOD_JOB_ESCAPE_PLANET")                           \
    X(Crystal, "CRYSTAL")                                                      \
    X(Steps, "STEPS")                                                          \
    X(CommentOnDifficulty, "COMMENT_ON_DIFFICULTY")                            \
    X(Easy, "EASY")                                                            \
    X(Normal, "NORMAL")                                                        \
    X(Hard, "HARD")                                                            \
    /* error messages */                                                       \
    X(ServerConnectionFailed, "SERVER_CONNECTION_FAILED")                      \
    X(Back, "BACK")                                                            \
    X(Close, "CLOSE")                                                          \
    /* the settings panel */                                                   \
    X(Settings, "SETTINGS")                                                    \
    X(Music, "MUSIC")                                                          \
    X(Sound, "SOUND")                                                          \
    X(Language, "LANGUAGE")                                                    \
    X(Logout, "LOGOUT")                                                        \
    X(HelpTitle, "HELP_TITLE")                                                 \
    X(HelpDescription1, "HELP_DESCRIPTION1")                                   \
    X(HelpDescription2, "HELP_DESCRIPTION2")                                   \
    X(AreYouSureLogout, "ARE_YOU_SURE_LOGOUT")                                 \
    X(Confirm, "CONFIRM")                                                      \
    X(Cancel, "CANCEL")                                                        \
    X(AboutUs, "ABOUT_US")                                                     \
    X(TncTitle, "TNC_TITLE")                                                   \
    X(BrowserConfirm, "BROWSER_CONFIRM")                                       \
    /* the terms panel */                                                      \
    X(TncAcceptDesc, "TNC_ACCEPT_DESC")                                        \
    X(TncAcceptBtnText, "TNC_ACCEPT_BTN_TEXT")                                 \
    X(TncNotAvailable, "TNC_NOT_AVAILABLE")                                    \
    /* the loading screen */                                                   \
    X(Loading, "LOADING")                                                      \
    X(TextbookEdition, "TEXTBOOK_EDITION")                                     \
    X(TokenInvalid, "TOKEN_INVALID")                                           \
    X(PleaseLoginAgain, "PLEASE_LOGIN_AGAIN")                                  \
    /* the storage permission panel and the configuration scene */             \
    X(NoWriteExternalPermissionTitle, "NO_WRITE_EXTERNAL_PERMISSION_TITLE")    \
    X(PleaseEnableWriteSettings, "PLEASE_ENABLE_WRITE_SETTINGS")               \
    X(AppNameZuda, "APP_NAME_ZUDA")                                            \
    X(AppNameLc, "APP_NAME_LC")                                                \
    X(Quit, "QUIT")                                                            \
    X(ClearSavedData, "CLEAR_SAVED_DATA")                                      \
    X(SceneNotBuiltYet, "SCENE_NOT_BUILT_YET")                                 \
    X(SettingsNotSaved, "SETTINGS_NOT_SAVED")                                  \
    /* the in-game tutorial's texts */                                         \
    X(TutorialLevelOneStageTwoTwo, "TUTORIAL_LEVELONE_STAGETWO_TWO")           \
    X(TutorialLevelOneStageTwoThree, "TUTORIAL_LEVELONE_STAGETWO_THREE")       \
    X(Tutorial_1_01_04_2, "TUTORIAL_1_01_04_2")                                \
    X(Tutorial_1_01_04_3, "TUTORIAL_1_01_04_3")                                \
    /* start-up: login, version and content update */                          \
    X(ZudaPass, "ZUDA_PASS")                                                   \
    X(Username, "USERNAME")                                                    \
    X(Password, "PASSWORD")                                                    \
    X(BtnLogin, "BTN_LOGIN")                                                   \
    X(TypeNickname, "TYPE_NICKNAME")                                           \
    X(Male, "MALE")                                                            \
    X(Female, "FEMALE")                                                        \
    X(Next, "NEXT")                                                            \
    X(NicknameCannotBeBlank, "NICKNAME_CANNOT_BE_BLANK")                       \
    X(NewVersionAvailable, "NEW_VERSION_AVAILABLE")                            \
    X(UpdateVersionText, "UPDATE_VERSION_TEXT")                                \
    X(Update, "UPDATE")                                                        \
    X(Skip, "SKIP")                                                            \
    X(ErrorMessage, "ERROR_MESSAGE")                                           \
    X(LoginNoSchoolPermission, "LOGIN_NO_SCHOOL_PERMISSION")                   \
    X(IncorrectLogin, "INCORRECT_LOGIN")                                       \
    X(ZudaTokenSwitchAccountContent, "ZUDA_TOKEN_SWITCH_ACCOUNT_CONTENT")      \
    X(PlayAsGuest, "PLAY_AS_GUEST")                                            \
    X(UpdatingContent, "UPDATING_CONTENT")                                     \
    X(OtherDeviceLoggedInTitle, "OTHER_DEVICE_LOGGED_IN_TITLE")                \
    /* the level list, the chapter pages and the mission briefing */           \
    X(LockedDialogText, "LOCKED_DIALOG_TEXT")                                  \
    X(Objective, "OBJECTIVE")                                                  \
    X(CollectThreeCrystal, "COLLECT_THREE_CRYSTAL")                            \
    X(ReachFinishPoint, "REACH_FINISH_POINT")                                  \
    X(JoinNow, "JOIN_NOW")                                                     \
    X(Tips, "TIPS")                                                            \
    X(WelcomeAboard, "WELCOME_ABOARD")                                         \
    X(ChooseAPlanet, "CHOOSE_A_PLANET")                                        \
    X(AllQuestions, "ALL_QUESTIONS")                                           \
    /* the settings panel: switches and logging out without the server */      \
    X(AskForForceLogout, "ASK_FOR_FORCE_LOGOUT")                               \
    X(ComfirmForceLogout, "COMFIRM_FORCE_LOGOUT")                              \
    X(On, "ON")                                                                \
    X(Off, "OFF")                                                              \
    X(FeedbackWall, "FEEDBACK_WALL")                                           \
    X(FeedbackWater, "FEEDBACK_WATER")                                         \
    X(FeedbackEdge, "FEEDBACK_EDGE")                                           \
    X(FeedbackJumpInPlace, "FEEDBACK_JUMP_IN_PLACE")                           \
    X(FeedbackBadCrystal, "FEEDBACK_BAD_CRYSTAL")                              \
    X(FeedbackEndedBeforeGoal, "FEEDBACK_ENDED_BEFORE_GOAL")                   \
    X(GoalCardTitle, "GOAL_CARD_TITLE")                                        \
    X(GoalCardStart, "GOAL_CARD_START")                                        \
    X(GoalReachFlag, "GOAL_REACH_FLAG")                                        \
    X(StarNeedsSecond, "STAR_NEEDS_SECOND")                                    \
    X(StarKeyBlocks, "STAR_KEY_BLOCKS")                                        \
    X(StarKeyCrystals, "STAR_KEY_CRYSTALS")                                    \
    X(StarKeyLoops, "STAR_KEY_LOOPS")                                          \
    X(StarKeyEndlessLoops, "STAR_KEY_ENDLESS_LOOPS")                           \
    X(StarKeyIfs, "STAR_KEY_IFS")                                              \
    X(StarKeyFunctionOne, "STAR_KEY_FUNCTION_ONE")                             \
    X(StarKeyFunctionTwo, "STAR_KEY_FUNCTION_TWO")                             \
    X(StarOpAtMost, "STAR_OP_AT_MOST")                                         \
    X(StarOpFewer, "STAR_OP_FEWER")                                            \
    X(StarOpAtLeast, "STAR_OP_AT_LEAST")                                       \
    X(StarOpMore, "STAR_OP_MORE")                                              \
    X(StarOpExactly, "STAR_OP_EXACTLY")                                        \
    X(StarPart, "STAR_PART")                                                   \
    X(StarPartYouHad, "STAR_PART_YOU_HAD")                                     \
    X(GoalButton, "GOAL_BUTTON")                                               \
    X(HintButton, "HINT_BUTTON")                                               \
    X(HintThinking, "HINT_THINKING")                                           \
    X(HintWrongBlock, "HINT_WRONG_BLOCK")                                      \
    X(HintTryThis, "HINT_TRY_THIS")                                            \
    X(HintBlocksMissing, "HINT_BLOCKS_MISSING")                                \
    X(HintAddThis, "HINT_ADD_THIS")                                            \
    X(HintAlreadyWins, "HINT_ALREADY_WINS")                                    \
    X(HintNoneFound, "HINT_NONE_FOUND")                                        \
    /* the guided stages' tutorial texts */                                    \
    X(Tutorial_1_01_04_1, "TUTORIAL_1_01_04_1")                                \
    X(Tutorial_1_03_01_1, "TUTORIAL_1_03_01_1")                                \
    X(Tutorial_1_03_01_2, "TUTORIAL_1_03_01_2")                                \
    X(Tutorial_1_03_01_3, "TUTORIAL_1_03_01_3")                                \
    X(Tutorial_1_03_01_4, "TUTORIAL_1_03_01_4")                                \
    X(Tutorial_1_04_01_1, "TUTORIAL_1_04_01_1")                                \
    X(Tutorial_1_05_01_1, "TUTORIAL_1_05_01_1")                                \
    X(Tutorial_1_05_01_2, "TUTORIAL_1_05_01_2")                                \
    X(Tutorial_1_07_02_1, "TUTORIAL_1_07_02_1")                                \
    X(Tutorial_1_08_03_1, "TUTORIAL_1_08_03_1")                                \
    X(Tutorial_1_08_07_1, "TUTORIAL_1_08_07_1")                                \
    X(Tutorial_2_03_01_1, "TUTORIAL_2_03_01_1")                                \
    X(Tutorial_3_04_01_1, "TUTORIAL_3_04_01_1")                                \
    X(Tutorial_3_04_01_2, "TUTORIAL_3_04_01_2")                                \
    X(Tutorial_3_04_01_3, "TUTORIAL_3_04_01_3")                                \
    X(Tutorial_3_04_01_4, "TUTORIAL_3_04_01_4")                                \
    X(Tutorial_3_04_01_5, "TUTORIAL_3_04_01_5")                                \
    X(Tutorial_3_04_03_1, "TUTORIAL_3_04_03_1")                                \
    X(TutorialLevelOneStageOne, "TUTORIAL_LEVELONE_STAGEONE")                  \
    X(TutorialLevelOneStageOneTwo, "TUTORIAL_LEVELONE_STAGEONE_TWO")           \
    X(TutorialLevelOneStageTwo, "TUTORIAL_LEVELONE_STAGETWO")                  \
    X(TutorialLevelOneStageTwoFour, "TUTORIAL_LEVELONE_STAGETWO_FOUR")         \
    X(TutorialLevelOneStageThree, "TUTORIAL_LEVELONE_STAGETHREE")              \
    X(TutorialLevelOneStageThreeTwo, "TUTORIAL_LEVELONE_STAGETHREE_TWO")       \
    X(TutorialLevelOneStageThreeThree, "TUTORIAL_LEVELONE_STAGETHREE_THREE")   \
    X(TutorialLevelOne_205_1, "TUTORIAL_LEVELONE_205_1")                       \
    X(TutorialLevelOne_205_2, "TUTORIAL_LEVELONE_205_2")                       \
    X(TutorialLevelOne_205_3, "TUTORIAL_LEVELONE_205_3")                       \
    X(TutorialLevelOne_205_4, "TUTORIAL_LEVELONE_205_4")                       \
    X(TutorialLevelOneStageThirteen, "TUTORIAL_LEVELONE_STAGETHIRTEEN")        \
    X(TutorialLevelOneStageThirteenTwo, "TUTORIAL_LEVELONE_STAGETHIRTEEN_TWO") \
    X(TutorialLevelOneStageEighteenOne, "TUTORIAL_LEVELONE_STAGEEIGHTEEN_ONE") \
    X(TutorialLevelOneStageEighteenTwo, "TUTORIAL_LEVELONE_STAGEEIGHTEEN_TWO") \
    X(TutorialLevelOneStageEighteenThree, "TUTORIAL_LEVELONE_STAGEEIGHTEEN_THREE")\
    X(TutorialLevelOneStageTwentyOneOne, "TUTORIAL_LEVELONE_STAGETWENTYONE_ONE")\
    X(TutorialLevelOneStageTwentyOneTwo, "TUTORIAL_LEVELONE_STAGETWENTYONE_TWO")\
    X(TutorialLevelOneStageTwentyTwoOne, "TUTORIAL_LEVELONE_STAGETWENTYTWO_ONE")\
    X(TutorialLevelOneStageTwentySevenOne, "TUTORIAL_LEVELONE_STAGETWENTYSEVEN_ONE")\
    X(TutorialLevelOneStageThirtyFiveOne, "TUTORIAL_LEVELONE_STAGETHIRTYFIVE_ONE")\
    X(TutorialLevelOneStageThirtyFiveTwo, "TUTORIAL_LEVELONE_STAGETHIRTYFIVE_TWO")\
    X(TutorialLevelTwoStageOne, "TUTORIAL_LEVELTWO_STAGEONE")                  \
    X(TutorialLevelTwo_102_1, "TUTORIAL_LEVELTWO_102_1")                       \
    X(TutorialLevelTwo_102_2, "TUTORIAL_LEVELTWO_102_2")                       \
    X(TutorialLevelTwoStageNineOne, "TUTORIAL_LEVELTWO_STAGENINE_ONE")         \
    X(TutorialLevelTwoStageNineTwo, "TUTORIAL_LEVELTWO_STAGENINE_TWO")         \
    X(TutorialLevelTwoStageNineThree, "TUTORIAL_LEVELTWO_STAGENINE_THREE")     \
    X(TutorialLevelTwoStageTenOne, "TUTORIAL_LEVELTWO_STAGETEN_ONE")           \
    X(TutorialLevelTwoStageTenTwo, "TUTORIAL_LEVELTWO_STAGETEN_TWO")           \
    X(TutorialLevelTwoStageTenThree, "TUTORIAL_LEVELTWO_STAGETEN_THREE")       \
    X(TutorialLevelTwoStageTwentyEightOne, "TUTORIAL_LEVELTWO_STAGETWENTYEIGHT_ONE")\
    X(TutorialLevelTwoStageTwentyEightTwo, "TUTORIAL_LEVELTWO_STAGETWENTYEIGHT_TWO")\
    X(TutorialLevelTwoStageTwentyEightThree, "TUTORIAL_LEVELTWO_STAGETWENTYEIGHT_THREE")\
    X(TutorialLevelTwoStageTwentyEightFour, "TUTORIAL_LEVELTWO_STAGETWENTYEIGHT_FOUR")\
    X(TutorialLevelTwoStageFiftyTwoOne, "TUTORIAL_LEVELTWO_STAGEFIFTYTWO_ONE") \
    X(TutorialLevelTwoStageFiftyTwoTwo, "TUTORIAL_LEVELTWO_STAGEFIFTYTWO_TWO") \
    X(TutorialLevelTwoStageFiftyTwoThree, "TUTORIAL_LEVELTWO_STAGEFIFTYTWO_THREE")\
    X(TutorialLevelTwoStageFiftyTwoFour, "TUTORIAL_LEVELTWO_STAGEFIFTYTWO_FOUR")\
    X(TutorialLevelTwoStageFiftyTwoFive, "TUTORIAL_LEVELTWO_STAGEFIFTYTWO_FIVE")\
    X(TutorialLevelTwoStageFiftyTwoSix, "TUTORIAL_LEVELTWO_STAGEFIFTYTWO_SIX") \
    /* the introductions of the chapter pages and of the learning centre */    \
    X(TutorialMars, "TUTORIAL_MARS")                                           \
    X(TutorialJupiter, "TUTORIAL_JUPITER")                                     \
    X(LearningCenterTutorial1, "LEARNING_CENTER_TUTORIAL1")                    \
    X(LearningCenterTutorial2, "LEARNING_CENTER_TUTORIAL2")                    \
    X(LearningCenterTutorial3, "LEARNING_CENTER_TUTORIAL3")                    \
    X(LearningCenterTutorial4, "LEARNING_CENTER_TUTORIAL4")                    \
    X(LearningCenterTutorial7, "LEARNING_CENTER_TUTORIAL7")                    \
    X(LearningCenterTutorial8, "LEARNING_CENTER_TUTORIAL8")                    \
    X(Team, "TEAM")                                                            \
    X(Reconnecting, "RECONNECTING")                                            \
    X(Observing, "OBSERVING")                                                  \
    /* the learning-centre level screen */                                     \
    X(Login, "LOGIN")                                                          \
    X(PlayWithFriends, "PLAY_WITH_FRIENDS")                                    \
    X(Playground, "PLAYGROUND")                                                \
    X(PlaygroundMessage, "PLAYGROUND_MESSAGE")                                 \
    X(PlaygroundNotAvailable, "PLAYGROUND_NOT_AVAILABLE")                      \
    X(SelectChapter, "SELECT_CHAPTER")                                         \
    X(Go, "GO")                                                                \
    X(Level, "LEVEL")                                                          \
    X(Chapter, "CHAPTER")                                                      \
    X(Play, "PLAY")                                                            \
    X(LockedDialogTextLC, "LOCKED_DIALOG_TEXT_LC")                             \
    X(CollaborationMessage, "COLLABORATION_MESSAGE")                           \
    /* the invitation panels of the map screens */                             \
    X(TeacherInvitesYou, "TEACHER_INVITES_YOU")                                \
    X(AcceptInvitation, "ACCEPT_INVITATION")                                   \
    X(WaitingRoom, "WAITING_ROOM")                                             \
    X(ReconnectToGameQuestion, "RECONNECT_TO_GAME_QUESTION")                   \
    X(Reconnect, "RECONNECT")                                                  \
    X(TeamPlayingRound, "TEAM_PLAYING_ROUND")                                  \
    X(RoundEnded, "ROUND_ENDED")                                               \
    X(KeyboardHelp, "KEYBOARD_HELP")                                           \
    X(ReadAloud, "READ_ALOUD")                                                 \

// The row X(Jump, "JUMP") becomes the constant WordKeys::Jump, holding "JUMP", and the entry
// All[7], as seven rows stand before it. Neither part of a row is derived from the other: renaming
// the constant leaves the lookup as it was, while changing the text changes which table entry is
// asked for. Two rows with the same constant fail to compile, but two with the same text do not,
// and All would hold that text twice. A row inserted in the middle moves the later entries of All
// by one, while the constants keep their values.
struct WordKeys {
// Each row turns into one complete declaration, semicolon included, which is why the use of the
// list below has none after it. A static constexpr member is implicitly inline since C++17, so
// including this header in many sources needs no separate definition. The constants are plain
// character pointers: comparing two of them with == compares addresses, so compare the text, for
// example through std::string or std::string_view. The helper macro is undefined right after use
// to keep its name out of the files that include this one.
#define VELMORA_WORD_KEY_CONSTANT(name, key) static constexpr const char* name = key;
    // The list's last row also ends in a backslash, so the blank line after it is what closes the
    // macro; without that line the struct's opening would become part of the list. The second
    // expansion, into All, puts a comma after each key, and a braced list allows the one left at
    // the end. The array's length and element type are deduced from the entries: literals of
    // different lengths all decay to const char*, so no count has to be kept up by hand when a row
    // is added or removed.
    VELMORA_WORD_KEYS(VELMORA_WORD_KEY_CONSTANT)
#undef VELMORA_WORD_KEY_CONSTANT

    // Every key above, in the order above.
#define VELMORA_WORD_KEY_TEXT(name, key) key,
    static constexpr std::array All{VELMORA_WORD_KEYS(VELMORA_WORD_KEY_TEXT)};
#undef VELMORA_WORD_KEY_TEXT
};
