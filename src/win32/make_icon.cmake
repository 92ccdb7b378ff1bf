# cmake -DSVG=... -DOUT=....ico -DWORK=folder -P make_icon.cmake: the icon in six sizes, drawn
# from the SVG by rsvg-convert and put together by icotool (the largest as PNG).
find_program(RSVG rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
set(pngs)
foreach(size 16 24 32 48 64)
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} ${SVG} -o ${WORK}/icon-${size}.png
                  COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND pngs ${WORK}/icon-${size}.png)
endforeach()
execute_process(COMMAND ${RSVG} -w 256 -h 256 ${SVG} -o ${WORK}/icon-256.png
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ICOTOOL} -c -o ${OUT} ${pngs} -r ${WORK}/icon-256.png
                COMMAND_ERROR_IS_FATAL ANY)
