#pragma once

#include "platform/LaunchFlag.h"

// The launch flags of the task manager and its startup items.
namespace TaskManagerFlags {

inline constexpr LaunchFlag print{
    .name = "--taskmgr-print",
    .help = "iki işlem örneği alır, işlemleri ve ağaçları sekmeyle ayrılmış satırlarla yazdırır, çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag expand{
    .name = "--expand",
    .count = 1,
    .valueText = "<adlar>",
    .help = "işlemler sekmesi adı virgüllü parçalardan birini içeren ağaçları bir kez açar"};
inline constexpr LaunchFlag tab{
    .name = "--taskmgr-tab",
    .count = 1,
    .valueText = "<sekme>",
    .help = "görev yöneticisi \"startup\" ile başlangıç sekmesinde, başka değerle işlemlerde açılır"};
inline constexpr LaunchFlag startupExtra{
    .name = "--startup-extra",
    .count = 1,
    .valueText = "<klasör>",
    .help = "başlangıç öğeleri o klasörü de kullanıcının kendi klasörü olarak okur (tekrarlanabilir)"};
inline constexpr LaunchFlag startupSafe{
    .name = "--startup-safe", .help = "yalnız \"com.tessaran.deneme.…\" öğeleri kapatılıp açılabilir"};
inline constexpr LaunchFlag startupSelfTest{
    .name = "--startup-selftest",
    .help = "(--startup-extra ile) sınama öğesini kapatıp yeniden açar, adımları yazdırır ve çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag startupPrint{
    .name = "--startup-print",
    .help = "başlangıç öğelerini sekmeyle ayrılmış satırlarla (tür, durum, etiket, dosya) yazdırır, çıkar",
    .printsAndEnds = true,
    .core = LaunchFlag::Core::yes};
inline constexpr LaunchFlag startupSelect{
    .name = "--startup-select",
    .count = 1,
    .valueText = "<önek>",
    .help = "başlangıç sekmesi etiketi bu önekle başlayan ilk öğeyi bir kez seçer"};

} // namespace TaskManagerFlags
