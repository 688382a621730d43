# SPDX-License-Identifier: MIT
# Pieces of play the cash machine's shell tests share. Sourced.

# atm_store: a saved game with $500 and PIN 0000, past the first launch and the review question.
atm_store() {
    cat <<'STORE'
tavrin-store 1
i Current_Balence 500
i Pssword_1 0
i Pssword_2 0
i Pssword_3 0
i Pssword_4 0
b isGameLaunchFirstTime 1
b isMusicOn 1
i isReviewCancle 1
b isSoundOn 1
end
STORE
}

# atm_menu_qa: from the launch to the cash machine's menu: Play, the cash machine, the card in,
# PIN 0000 and Enter (for atm_store's PIN).
atm_menu_qa() {
    cat <<'QA'
wait 5.1
tap 367 234
wait 1.1
tap 390 294
wait 1.0
expect screen level_3
tap 660 519
wait 2.0
tap 300 200
wait 0.5
tap 260 65
wait 0.5
tap 260 65
wait 0.5
tap 260 65
wait 0.5
tap 260 65
wait 0.5
tap 590 65
QA
}
