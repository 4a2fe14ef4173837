# Writes the SHA-256 of an executable beside it, as the bundle's sealed code digest.
file(SHA256 ${EXE} digest)
file(WRITE ${OUT} "${digest}\n")
