; The installer's and the uninstaller's own texts, in each language of their pages (UTF-8).
; $0 is the folder that a running Orvandex is in; $installed_version and $installed_folder are the
; installed copy's version and folder.

LangString OrvandexRunning ${LANG_ENGLISH} \
  "Orvandex is running from $0.$\r$\n$\r$\nClose it, then choose Retry. Cancel leaves everything as it is."
LangString OrvandexRunning ${LANG_RUSSIAN} \
  "Orvandex запущен из папки $0.$\r$\n$\r$\nЗакройте его и нажмите «Повтор». «Отмена» оставит всё как есть."

LangString OrvandexDowngrade ${LANG_ENGLISH} \
  "Orvandex $installed_version is installed, which is newer than this installer's version ${VERSION}.$\r$\n$\r$\nReplace it with the older version?"
LangString OrvandexDowngrade ${LANG_RUSSIAN} \
  "Установлен Orvandex $installed_version — новее, чем версия ${VERSION} этого установщика.$\r$\n$\r$\nЗаменить его более старой версией?"

LangString OrvandexFilesNotWritten ${LANG_ENGLISH} \
  "Not every file could be written: the installed copy keeps its entry and its shortcut."
LangString OrvandexFilesNotWritten ${LANG_RUSSIAN} \
  "Не все файлы удалось записать: у установленной копии остались её запись и ярлык."

LangString OrvandexRemovingCopy ${LANG_ENGLISH} "Removing the copy in $installed_folder"
LangString OrvandexRemovingCopy ${LANG_RUSSIAN} "Удаление копии из папки $installed_folder"
