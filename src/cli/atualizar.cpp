// atualizar: "Atualizar SW Básico".
#include "cli/comando.h"
#include "operations/operacoes.h"

namespace cli {

const Comando& subcomando::atualizar() {
    // Built once on first call; pairs operations::atualizar with operations::atualizado as the
    // answer it expects.
    static const ComandoDoCodigo comando("atualizar", "Atualizar SW Básico.", &operations::atualizar,
                                         operations::atualizado);
    return comando;
}

} // namespace cli
