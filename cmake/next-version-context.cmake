# Script mode: the generated run context at the next patch version (test builds' update target).
file(READ "${IN}" text)
string(REPLACE "context.version = \"${MAJOR}.${MINOR}.${FROM}\";" "context.version = \"${MAJOR}.${MINOR}.${TO}\";"
    text "${text}")
string(REPLACE "{${MAJOR}, ${MINOR}, ${FROM}}" "{${MAJOR}, ${MINOR}, ${TO}}" text "${text}")
file(WRITE "${OUT}" "${text}")
