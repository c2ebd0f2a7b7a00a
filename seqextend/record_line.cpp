#include "seqextend/record_line.h"

using namespace formats;

namespace seqextend {

sequence_record record_of(const extension_result& r)
{
    sequence_record record;
    record.start = r.start;
    record.last_index = r.last_index;
    record.largest_index = r.largest_index;
    record.largest_digits = r.largest_digits;
    record.last_term = r.last_term;
    record.ending = r.ending;
    record.cycle_length = r.cycle_length;
    record.stop_index = r.stop_index;
    return record;
}

std::string record_line(record_format format, const extension_result& r) { return record_line(format, record_of(r)); }

}  // namespace seqextend
