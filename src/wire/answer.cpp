/*
 * Pairs the success flag with finished JSON text; a deferred value is written during the ok_answer
 * call itself.
 */
#include "wire/answer.hpp"

#include "wire/json_write.hpp"

namespace velmorada::wire {

Answer ok_answer(const Json& value) { return {true, write_json(value)}; }

Answer ok_answer(AnswerText value) { return {true, value.write()}; }

Answer error_answer(std::string_view text) { return {false, json_quoted(text)}; }

}  // namespace velmorada::wire
