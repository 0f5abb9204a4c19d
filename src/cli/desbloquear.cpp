// desbloquear: "Desbloquear" of the block page.
#include "cli/comando.h"
#include "operations/operacoes.h"

namespace cli {

const Comando& subcomando::desbloquear() {
    static const ComandoDoCodigo comando("desbloquear", "Bloquear/Desbloquear: Desbloquear.",
                                         &operations::desbloquear, operations::desbloqueado);
    return comando;
}

} // namespace cli
