#pragma once

#include "files/engine/ConflictQuestion.h"
#include "platform/JoinedWords.h"
#include "platform/LaunchFlag.h"

// The launch flags of the file manager: a window brought into a known state shortly after
// launch, the prints and self-tests, and one copy or move without windows.
namespace FilesFlags {

inline constexpr LaunchFlag open{.name = "--files-open",
                                 .count = 1,
                                 .valueText = "<yol>",
                                 .help = "0,8 s sonra o yolda bir dosya yöneticisi penceresi açar"};
inline constexpr LaunchFlag view{.name = "--files-view",
                                 .count = 1,
                                 .valueText = "icons|details",
                                 .help = "(--files-open ile) pencerenin görünümü",
    .choices = "icons|details"};
inline constexpr LaunchFlag preview{.name = "--files-preview",
                                    .help = "(--files-open ile) önizleme bölmesi açık"};
inline constexpr LaunchFlag size{.name = "--files-size",
                                 .count = 2,
                                 .valueText = "<genişlik> <yükseklik>",
                                 .help = "(--files-open ile) pencerenin boyutu (en az 780 × 440)"};
inline constexpr LaunchFlag select{.name = "--files-select",
                                   .count = 1,
                                   .valueText = "<ad>",
                                   .help = "(--files-open ile) klasördeki o öğeyi seçer"};
inline constexpr LaunchFlag props{.name = "--files-props",
                                  .help = "(--files-open ile) seçimin özellikler panelini açar"};
inline constexpr LaunchFlag copy{.name = "--files-copy",
                                 .count = 2,
                                 .valueText = "<kaynak> <klasör>",
                                 .help = "(--files-open ile) aktarım motoruyla bir kopyalama başlatır"};
inline constexpr LaunchFlag menu{.name = "--files-menu",
                                 .count = 1,
                                 .valueText = "item|background",
                                 .help = "(--files-open ile) listenin sağ tık menüsünü açar",
    .choices = "item|background"};
inline constexpr LaunchFlag pins{
    .name = "--files-pins",
    .count = 1,
    .valueText = "<yol:yol…>",
    .help = "kenar çubuğunun hızlı erişimi saklanan liste yerine bu klasörleri gösterir"};
inline constexpr LaunchFlag searchPrint{.name = "--files-search-print",
                                        .count = 2,
                                        .valueText = "<klasör> <sorgu>",
                                        .help =
                                            "klasörün altında ad araması yapar, sonuçları yazdırır ve çıkar",
                                        .printsAndEnds = true,
                                        .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag searchHidden{.name = "--files-search-hidden",
                                         .help = "(--files-search-print ile) gizli öğeler de aranır"};
inline constexpr LaunchFlag selfTest{
    .name = "--files-selftest",
    .count = 1,
    .valueText = "<klasör>",
    .help = "/tmp altındaki bir klasörde dosya motorunun 24 senaryosunu sınar ve çıkar"};
inline constexpr LaunchFlag keyTest{
    .name = "--files-keytest",
    .count = 1,
    .valueText = "<klasör>",
    .help = "/tmp altındaki bir klasörde bir pencereye 24 adım tuş gönderir ve çıkar"};
inline constexpr LaunchFlag throttle{.name = "--files-throttle",
                                     .help = "kopyalama ve taşıma yavaş kipte çalışır"};
// The answers' own words, from their one list.
inline constexpr auto conflictWords = JoinedWords::of<conflictChoiceRows, &ConflictChoiceRow::word>();
inline constexpr LaunchFlag conflict{.name = "--files-conflict",
                                     .count = 1,
                                     .valueText = conflictWords.data(),
                                     .help = "(--files-transfer ile) çakışmaların yanıtı (yoksa skip)",
    .choices = conflictWords.data()};
inline constexpr LaunchFlag transfer{
    .name = "--files-transfer",
    .count = 3,
    .valueText = "copy|move HEDEF KAYNAK...",
    .help = "pencere açmadan bir kopyalama ya da taşıma yapar, özetini yazdırır ve çıkar (son bayrak)",
    .printsAndEnds = true,
    .form = LaunchFlag::Form::rest,
    .choices = "copy|move"};

} // namespace FilesFlags
