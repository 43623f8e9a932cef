// Keeps the units library non-empty until its first model file exists.
namespace units_detail {
int placeholder = 0;
}
