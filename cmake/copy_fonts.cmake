# Copies the game's rounded font from the system's font package next to the assets.
set(candidates
  /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
file(MAKE_DIRECTORY ${DEST})
foreach(f ${candidates})
  if(EXISTS ${f})
    file(COPY_FILE ${f} ${DEST}/game.ttf ONLY_IF_DIFFERENT)
    return()
  endif()
endforeach()
message(WARNING "No game font found; install fonts-quicksand (scripts/install-deps)")
