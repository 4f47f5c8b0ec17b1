// The file names of the board's programs, as hand-overs name them: the entry
// program, the modules of this board and the modules a sysop brings.
#pragma once

#include <string_view>

namespace core {

// The entry program; found as WICK, WICK.COM or WICK.EXE.
inline constexpr std::string_view kEntryProgram = "WICK";

// The modules of this board.
inline constexpr std::string_view kReaderModule = "WMSGS.OVL";
inline constexpr std::string_view kEditorModule = "WENTRY.OVL";
inline constexpr std::string_view kFilesModule = "WFILES.OVL";
inline constexpr std::string_view kNewsModule = "WNEWS.OVL";
inline constexpr std::string_view kScriptureModule = "SEEKER.OVL";
inline constexpr std::string_view kTextSearchModule = "WSEARCH.OVL";
inline constexpr std::string_view kChatModule = "WCB.OVL";
inline constexpr std::string_view kGoodbyeModule = "WBYE.OVL";
inline constexpr std::string_view kQuizModule = "QUIZZER.OVL";
inline constexpr std::string_view kAwareModule = "AWARE.OVL";
inline constexpr std::string_view kEchoModule = "ECHO.OVL";
inline constexpr std::string_view kBoardListModule = "BBS.OVL";

// The modules the sysop brings (the board has stand-ins for them).
inline constexpr std::string_view kMainMenuModule = "WMENU.OVL";
inline constexpr std::string_view kPrivateMailModule = "WPRIV.OVL";
inline constexpr std::string_view kUserFunctionsModule = "WUSER.OVL";
inline constexpr std::string_view kFurtherFunctionsModule = "WOPTS.OVL";
inline constexpr std::string_view kGamesMenuModule = "WPLAY.OVL";
inline constexpr std::string_view kSysopChatModule = "SYSTALK.OVL";
inline constexpr std::string_view kNetMailModule = "NETMAIL.OVL";

}  // namespace core
